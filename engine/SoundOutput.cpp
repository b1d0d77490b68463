/*
 * Decides whether the bell goes through the sound server or the card, and keeps the decision and
 * its reason until the next look. look() asks the watch first and turns to the card only when no
 * server is reached; what is reported through cardTaken(), cardGiven() and cardFailed() steers
 * later looks.
 */
#include "engine/SoundOutput.h"

#include "engine/BellJournal.h"
#include "engine/SoundCardStream.h"
#include "settings/BidiText.h"

SoundOutput& SoundOutput::instance()
{
    static SoundOutput output;
    return output;
}

SoundOutput::Way SoundOutput::look(Look how)
{
    const Way last = m_way;
    m_problem.clear();
    // outputPresent() must go first: it refreshes the connection whose state serverReached()
    // merely reads.
    if (m_watch.outputPresent()) {
        m_way = Way::Server;
    } else if (m_watch.serverReached()) {
        // A server that has no output holds no card either: the machine has none.
        m_way = Way::None;
    } else if (m_cardStreams > 0 || (how == Look::Quiet && last == Way::Card)) {
        m_way = Way::Card;
    } else {
        const int error = SoundCardStream::tryOpen();
        m_way = error == 0 ? Way::Card : Way::None;
        m_problem = SoundCardStream::problemText(error);
    }
    if (m_way != Way::None)
        say(m_way);
    return m_way;
}

void SoundOutput::cardTaken()
{
    ++m_cardStreams;
}

void SoundOutput::cardGiven()
{
    m_cardStreams = qMax(0, m_cardStreams - 1);
}

void SoundOutput::cardFailed(int error)
{
    m_way = Way::None;
    m_problem = SoundCardStream::problemText(error);
}

QString SoundOutput::serverText()
{
    return QStringLiteral("يرن الجرس عبر السماعات من خلال خادم الصوت");
}

QString SoundOutput::cardText()
{
    return QStringLiteral("لا يصل البرنامج إلى خادم صوت، فيرن الجرس عبر السماعات من بطاقة الصوت مباشرة (%1)")
        .arg(BidiText::isolated(QStringLiteral("ALSA ") + SoundCardStream::deviceName()));
}

void SoundOutput::say(Way way)
{
    // look() does not pass None on, so Card, None, Card is recorded once.
    if (way == m_said)
        return;
    m_said = way;
    BellJournal::record(BellJournal::Event::Sound, {}, way == Way::Card ? cardText() : serverText());
}
