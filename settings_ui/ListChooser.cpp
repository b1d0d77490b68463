#include "settings_ui/ListChooser.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

ListChooser::ListChooser(ArrowKeys arrowKeys, QWidget* parent)
    : QComboBox(parent)
    , m_arrowKeys(arrowKeys)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The box reports an item as activated also when typed text that matches it is confirmed;
    // only the source decides whether that is a choice.
    connect(this, &QComboBox::activated, this, &ListChooser::activatedBy);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_textFromList = false; });
}

void ListChooser::hidePopup()
{
    // The open list closes before it reports the item chosen in it; closed with Esc or by a
    // click elsewhere it reports nothing, and the next key or focus change clears this.
    if (view()->isVisible())
        m_source = Source::List;
    QComboBox::hidePopup();
}

void ListChooser::keyPressEvent(QKeyEvent* event)
{
    m_source = Source::Typing;
    const int key = event->key();
    const bool moving = (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    // The box itself reports nothing for Enter on the item it already shows.
    const bool enterOnListItem = (key == Qt::Key_Enter || key == Qt::Key_Return) && m_textFromList
        && currentIndex() >= 0 && currentText() == itemText(currentIndex());
    if (moving)
        m_source = Source::Moving;
    QComboBox::keyPressEvent(event);
    m_source = Source::Typing;
    if (enterOnListItem)
        Q_EMIT picked(currentIndex());
    else if ((key == Qt::Key_Enter || key == Qt::Key_Return) && !m_textFromList)
        Q_EMIT typingEnded();
}

void ListChooser::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void ListChooser::focusOutEvent(QFocusEvent* event)
{
    m_source = Source::Typing;
    QComboBox::focusOutEvent(event);
    // The box's own list opening takes the focus for a while; that is no leaving.
    if (event->reason() != Qt::PopupFocusReason && !m_textFromList)
        Q_EMIT typingEnded();
}

void ListChooser::mousePressEvent(QMouseEvent* event)
{
    m_source = Source::Typing;
    QComboBox::mousePressEvent(event);
}

void ListChooser::activatedBy(int index)
{
    const Source source = m_source;
    m_source = Source::Typing;
    if (source == Source::Typing)
        return;
    m_textFromList = true;
    if (source != Source::Moving || m_arrowKeys == ArrowKeys::Pick)
        Q_EMIT picked(index);
}
