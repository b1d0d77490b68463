/*
 * Builds the whole about dialog in code: the constructor creates the widgets as children of the
 * dialog, nests them in rows and columns, and ends with Form_Load, which fills in the title texts.
 * The top row holds the icon beside the texts, the middle the two file paths between separator
 * lines, and the bottom the OK button and the rights notice. The layout sets the dialog's size
 * from its content.
 */
#include "settings_ui/frmAbout.h"

#include "engine/BellJournal.h"
#include "settings/BidiText.h"
#include "settings_ui/HelpWindow.h"
#include "settings_ui/ProgramIcon.h"
#include "startup/Controls.h"
#include "startup/Module1.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// The title label starts empty, for Form_Load to fill. The other labels need no member: the dialog
// is their parent and deletes them.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent)
    , m_lblTitle(Controls::label(QStringLiteral("lblTitle"), QString(), this))
    , m_cmdOK(new QPushButton(QStringLiteral("موافق"), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setLayoutDirection(Qt::RightToLeft);
    // A fixed dialog: a close button but no minimise or maximise; as a dialog of its owner it
    // has no task-bar button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* icon = Controls::label(QStringLiteral("picIcon"), QString(), this);
    icon->setPixmap(ProgramIcon::pixmap(64));
    icon->setAlignment(Qt::AlignTop);

    QFont titleFont = m_lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_lblTitle->setFont(titleFont);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(Controls::label(QStringLiteral("lblName"), QStringLiteral("اسم البرنامج "), this));
    titleRow->addWidget(m_lblTitle);
    // The stretch takes the spare width, so the name and the title stay together at the right
    // edge.
    titleRow->addStretch();

    auto* description = Controls::label(
        QStringLiteral("lblDescription"),
        QStringLiteral("هذا البرنامج مخصص للتحكم في جرس المدرسة، ويحتاج الى جهاز يتم توصيله بجهاز الكمبيوتر، "
                       "ويمكنك شراء الجهاز للاستفادة من البرنامج."),
        this);
    // A wrapping label can shrink to a narrow column; the minimum width keeps the lines long in a
    // dialog sized by its content.
    description->setWordWrap(true);
    description->setMinimumWidth(400);

    // Where to read more, and where to look when a bell did not ring.
    auto* guide
        = Controls::label(QStringLiteral("lblGuide"),
                          BidiText::isolated(QStringLiteral("دليل الاستخدام: ") + HelpWindow::guidePath()), this);
    guide->setAlignment(Qt::AlignCenter);
    // Lets the user select the path with the mouse and copy it.
    guide->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* journal
        = Controls::label(QStringLiteral("lblJournal"),
                          BidiText::isolated(QStringLiteral("سجل الأجراس: ") + BellJournal::filePath()), this);
    journal->setAlignment(Qt::AlignCenter);
    journal->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* text = new QVBoxLayout;
    text->addLayout(titleRow);
    text->addWidget(Controls::label(QStringLiteral("lblVersion"), QStringLiteral("الأصدار الأول "), this));
    text->addWidget(description);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);

    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Makes Enter press OK; Esc is handled by QDialog itself.
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_cmdOK);
    bottom->addStretch();
    bottom->addWidget(
        Controls::label(QStringLiteral("lblDisclaimer"), QStringLiteral("جميع الحقوق محفوظة لمؤلف البرنامج ©"), this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(separator(this));
    layout->addWidget(guide);
    layout->addWidget(journal);
    layout->addWidget(separator(this));
    layout->addLayout(bottom);
    // Holds the dialog at its size hint, so the user cannot resize it and it follows the text when
    // Form_Load sets the title.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Form_Load();
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("حول برنامج ") + Module1::AppTitle);
    m_lblTitle->setText(Module1::AppTitle);
}
