#include "settings/BidiText.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {
bool isRightToLeft(QChar c)
{
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

// A word that belongs to a left-to-right run: it has Latin (or other left-to-right) letters, or
// it is a path, and no Arabic.
bool isLeftToRightWord(QStringView word)
{
    bool leftToRight = word.startsWith(u'/') || word.startsWith(u'\\') || word.startsWith(u'~');
    for (const QChar c : word) {
        if (isRightToLeft(c))
            return false;
        leftToRight = leftToRight || c.direction() == QChar::DirL;
    }
    return leftToRight;
}

// Sentence punctuation around a run stays with the Arabic text.
bool isOuterPunctuation(QChar c)
{
    return QStringView(u".,;:!?\u060C\u061B\u061F()[]\u00AB\u00BB\"'").contains(c);
}

// A quoted argument belongs to the command before it ('HKLM\...\Run' after "zorvat-reg delete").
bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

// The run with no place left where a line could break inside it.
QString unbroken(QStringView run)
{
    QString out = run.toString();
    for (QChar& c : out) {
        if (c == u' ' || c == u'\t')
            c = QChar(BidiText::NoBreakSpace);
    }
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, out);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < out.size(); at = finder.toNextBoundary())
        breaks.append(at);
    for (auto at = breaks.crbegin(); at != breaks.crend(); ++at)
        out.insert(*at, QChar(BidiText::WordJoiner));
    return out;
}
} // namespace

QString BidiText::isolated(const QString& text)
{
    bool arabic = false;
    for (const QChar c : text) {
        // A text that has been through here (or isolates its runs itself) is kept as it is.
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2069)
            return text;
        arabic = arabic || isRightToLeft(c);
    }
    if (!arabic)
        return text;

    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            out += text.at(i++);
            continue;
        }
        // One word, then as many following left-to-right words as are joined by blanks only (a
        // path may hold a blank).
        auto wordEnd = [&text](qsizetype from) {
            while (from < text.size() && !text.at(from).isSpace())
                ++from;
            return from;
        };
        qsizetype end = wordEnd(i);
        qsizetype first = i;
        qsizetype last = end;
        while (first < last && isOuterPunctuation(text.at(first)))
            ++first;
        if (!isLeftToRightWord(QStringView(text).mid(first, last - first))) {
            out += QStringView(text).mid(i, end - i);
            i = end;
            continue;
        }
        for (;;) {
            qsizetype next = end;
            while (next < text.size() && (text.at(next) == u' ' || text.at(next) == u'\t'))
                ++next;
            const qsizetype nextEnd = wordEnd(next);
            // A bracket opens a new part of the sentence; a quote does too, unless it quotes an
            // argument of the run.
            if (next == end || next >= text.size() || (isOuterPunctuation(text.at(next)) && !isQuote(text.at(next)))
                || !isLeftToRightWord(QStringView(text).mid(next, nextEnd - next)))
                break;
            end = nextEnd;
        }
        last = end;
        // A closing quote stays with its opening one inside the run.
        while (last > first && isOuterPunctuation(text.at(last - 1))
               && !(isQuote(text.at(last - 1))
                    && QStringView(text).mid(first, last - 1 - first).count(text.at(last - 1)) % 2 == 1))
            --last;
        out += QStringView(text).mid(i, first - i);
        out += QChar(LeftToRightIsolate);
        out += unbroken(QStringView(text).mid(first, last - first));
        out += QChar(PopDirectionalIsolate);
        out += QStringView(text).mid(last, end - last);
        i = end;
    }
    return out;
}

QString BidiText::plain(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(NoBreakSpace))
            out += u' ';
        else if (c != QChar(WordJoiner) && !(c.unicode() >= 0x2066 && c.unicode() <= 0x2069))
            out += c;
    }
    return out;
}
