#include "settings/BidiText.h"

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
            // A bracket or quote opens a new part of the sentence.
            if (next == end || next >= text.size() || isOuterPunctuation(text.at(next))
                || !isLeftToRightWord(QStringView(text).mid(next, nextEnd - next)))
                break;
            end = nextEnd;
        }
        last = end;
        while (last > first && isOuterPunctuation(text.at(last - 1)))
            --last;
        out += QStringView(text).mid(i, first - i);
        out += QChar(LeftToRightIsolate);
        out += QStringView(text).mid(first, last - first);
        out += QChar(PopDirectionalIsolate);
        out += QStringView(text).mid(last, end - last);
        i = end;
    }
    return out;
}
