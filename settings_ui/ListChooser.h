#pragma once

#include <QComboBox>

// An editable drop-down box whose text may be typed, but that acts only on a choice made from
// its list: a click or Enter in the open list, or Enter on an item reached with the arrow keys.
// Typed text, even a whole item's text completed by the box, picks nothing, neither on Enter nor
// when the box loses the focus. Whether the arrow keys pick at once or only move through the list
// is the owner's choice. The mouse wheel never acts on the closed box: a page scrolled under the
// pointer would slide the box beneath it and change a setting nobody chose. The wheel goes on to
// the page, which scrolls; the open list still scrolls with it.
class ListChooser : public QComboBox
{
    Q_OBJECT

public:
    enum class ArrowKeys
    {
        Pick,
        Move
    };

    explicit ListChooser(ArrowKeys arrowKeys, QWidget* parent = nullptr);

    void hidePopup() override;

Q_SIGNALS:
    // The user chose item `index` of the list.
    void picked(int index);
    // Typed text was confirmed with Enter, or the focus left it, without a choice from the list:
    // the owner shows what is really chosen again.
    void typingEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // What the box is doing when it reports an activated item.
    enum class Source
    {
        Typing,
        List,
        Moving
    };

    void activatedBy(int index);

    ArrowKeys m_arrowKeys;
    Source m_source = Source::Typing;
    // The text is an item that was reached through the list, not typed.
    bool m_textFromList = false;
};
