// Builds framework windows and their controls from dialog templates, laying dialog units out
// in pixels from the template font's metrics: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "afx/control_table.h"
#include "afx/window_host.h"
#include "afx/window_styles.h"

namespace afx::detail {
namespace {

// Multiplies in 64 bits so the product cannot overflow, then rounds half away from zero: MulDiv(7,
// 6, 4) is 42/4 = 10.5, giving 11, and MulDiv(-7, 6, 4) gives -11. The denominator must not be
// zero; ToPixels passes only 4 or 8.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) /
                            denominator);
}

// Converts dialog units to pixels: with baseUnitX 7 and baseUnitY 16, a control 50 units wide and
// 14 high becomes MulDiv(50, 7, 4) = 88 by MulDiv(14, 16, 8) = 28 pixels.
QRect ToPixels(const WindowHost* window, int x, int y, int cx, int cy) {
    return QRect(MulDiv(x, window->baseUnitX, 4), MulDiv(y, window->baseUnitY, 8),
                 MulDiv(cx, window->baseUnitX, 4), MulDiv(cy, window->baseUnitY, 8));
}

QWidget* MakeStatic(WindowHost* window, const ControlTemplate& control) {
    auto* label = new QLabel(window);
    // Plain text keeps the template's text from being read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    EntryOf(label).noPrefix = (control.style & SS_NOPREFIX) != 0;
    // The low four style bits pick the alignment: anything but SS_RIGHT or SS_CENTER aligns left,
    // and only SS_LEFTNOWORDWRAP turns wrapping off.
    const DWORD align = control.style & 0x0F;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (align == SS_RIGHT) horizontal = Qt::AlignRight;
    if (align == SS_CENTER) horizontal = Qt::AlignHCenter;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(align != SS_LEFTNOWORDWRAP);
    SetControlText(label, control.text);
    return label;
}

QWidget* MakeEdit(WindowHost* window, const ControlTemplate& control) {
    if (control.style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(window);
        edit->setReadOnly((control.style & ES_READONLY) != 0);
        // WS_VSCROLL shows a scroll bar when needed; ES_AUTOHSCROLL turns line wrapping off, and
        // otherwise lines wrap at the widget's width.
        edit->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode((control.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                               : QPlainTextEdit::WidgetWidth);
        // Tab moves the focus to the next control instead of being typed into the text.
        edit->setTabChangesFocus(true);
        // Without ES_WANTRETURN, the window becomes the edit's event filter, so the edit's events
        // pass through the window first.
        if (!(control.style & ES_WANTRETURN)) edit->installEventFilter(window);
        edit->setPlainText(QString::fromStdString(control.text));
        // The signal is connected after the initial text is set, so building the control sends no
        // EN_CHANGE; later changes, including programmatic ones, do send it.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [edit] { Notify(edit, EN_CHANGE); });
        return edit;
    }
    auto* line = new QLineEdit(window);
    line->setReadOnly((control.style & ES_READONLY) != 0);
    if (control.style & ES_PASSWORD) line->setEchoMode(QLineEdit::Password);
    line->setText(QString::fromStdString(control.text));
    QObject::connect(line, &QLineEdit::textChanged, line, [line] { Notify(line, EN_CHANGE); });
    return line;
}

QWidget* MakeButton(WindowHost* window, const ControlTemplate& control) {
    auto* button = new QPushButton(QString::fromStdString(control.text), window);
    // Enter presses the push button that has the focus, which shows the default frame while
    // it has it; with the focus elsewhere Enter goes to the window (WindowHost::keyPressEvent).
    button->setAutoDefault(true);
    if (control.style & BS_DEFPUSHBUTTON) {
        button->setDefault(true);
        // When several buttons have BS_DEFPUSHBUTTON, defaultButtonId keeps the id of the last one
        // in template order.
        window->defaultButtonId = control.id;
    }
    QObject::connect(button, &QPushButton::clicked, button,
                     [button] { Notify(button, BN_CLICKED); });
    return button;
}

QWidget* MakeCheckBox(WindowHost* window, const ControlTemplate& control) {
    auto* box = new QCheckBox(QString::fromStdString(control.text), window);
    // clicked comes from a user's click and from click(), not from setChecked, so only those send
    // BN_CLICKED.
    QObject::connect(box, &QCheckBox::clicked, box, [box] { Notify(box, BN_CLICKED); });
    return box;
}

QWidget* MakeComboBox(WindowHost* window, const ControlTemplate& control) {
    auto* combo = new QComboBox(window);
    // Editable by a line edit given directly: setEditable would also build the drop-down list's
    // window and view now, which the box otherwise builds when the list first opens.
    combo->setLineEdit(new QLineEdit(combo));
    // Typed text is never added as a new item, and no completer suggests items while the user
    // types.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setProperty("afxSorted", (control.style & CBS_SORT) != 0);
    for (const std::string& item : control.items) {
        const QString text = QString::fromStdString(item);
        int at = combo->count();
        if (control.style & CBS_SORT) {
            // A sorted item goes after every item that compares less than or equal, ignoring case,
            // so equal items keep template order: "b", "A", "a" become "A", "a", "b".
            at = 0;
            while (at < combo->count() &&
                   QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0) {
                ++at;
            }
        }
        combo->insertItem(at, text);
    }
    // No item starts selected; the edit field shows the template's text instead.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString::fromStdString(control.text));
    // activated comes only from a user's pick or an explicit emit, so filling and presetting the
    // box send no CBN_SELCHANGE.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [combo] { Notify(combo, CBN_SELCHANGE); });
    return combo;
}

QWidget* MakeListView(WindowHost* window, const ControlTemplate&) {
    // Builds a read-only table with one selectable cell at a time, no row header and no grid; the
    // template's fields are not used here.
    auto* table = new QTableWidget(window);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setWordWrap(false);
    return table;
}

}  // namespace

QWidget* CreateControl(WindowHost* window, const ControlTemplate& control) {
    return CreateControlInPixels(window, control,
                                 ToPixels(window, control.x, control.y, control.cx, control.cy));
}

QWidget* CreateControlInPixels(WindowHost* window, const ControlTemplate& control, QRect rect) {
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::Static:
            widget = MakeStatic(window, control);
            break;
        case ControlKind::GroupBox:
            widget = new QGroupBox(QString::fromStdString(control.text), window);
            break;
        case ControlKind::Edit:
            widget = MakeEdit(window, control);
            break;
        case ControlKind::PushButton:
            widget = MakeButton(window, control);
            break;
        case ControlKind::CheckBox:
            widget = MakeCheckBox(window, control);
            break;
        case ControlKind::ComboBox:
            widget = MakeComboBox(window, control);
            break;
        case ControlKind::ListView:
            widget = MakeListView(window, control);
            break;
    }
    SetControlId(widget, control.id);
    // A combo box's template height includes its drop-down list; the closed box is one line.
    if (control.kind == ControlKind::ComboBox) rect.setHeight(widget->sizeHint().height());
    widget->setGeometry(rect);
    if (control.kind == ControlKind::Static || control.kind == ControlKind::GroupBox) {
        // Statics and group boxes never take the focus, so Tab passes them by; every other control
        // takes the focus from both Tab and a click.
        widget->setFocusPolicy(Qt::NoFocus);
    } else {
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    // The group box goes to the bottom of its siblings' stacking order, so controls inside its
    // frame are drawn over it.
    if (control.kind == ControlKind::GroupBox) widget->lower();
    widget->setEnabled((control.style & WS_DISABLED) == 0);
    widget->setVisible(!control.hidden);
    return widget;
}

WindowHost* CreateWindowFromTemplate(const DialogTemplate& dialogTemplate, QWidget* owner,
                                     bool centred) {
    auto* window = new WindowHost(owner, (dialogTemplate.style & WS_SYSMENU) != 0);
    window->templateId = dialogTemplate.id;
    MarkAutomationWindow(window, dialogTemplate.id);
    window->setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    QFont font(QString::fromStdString(dialogTemplate.fontName));
    font.setPointSize(dialogTemplate.pointSize);
    window->setFont(font);
    const QFontMetrics metrics(font);
    const int averageWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Averages the width of the 52 letters with rounding: a width of 364 pixels gives 364 / 26 =
    // 14, which is twice the average, and (14 + 1) / 2 = 7.
    window->baseUnitX = (averageWidth / 26 + 1) / 2;
    window->baseUnitY = metrics.height();

    const QRect frame =
        ToPixels(window, dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy);
    window->setFixedSize(frame.size());
    // Controls are created in template order, which is also the order Qt's default tab chain
    // follows.
    for (const ControlTemplate& control : dialogTemplate.controls) CreateControl(window, control);

    // The placement area is the owner's top-level window, else the primary screen's available
    // area, else 800 by 600 pixels at the origin.
    QRect area(0, 0, 800, 600);
    if (owner) {
        area = owner->window()->geometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (centred || (dialogTemplate.style & DS_CENTER)) {
        // The client area is placed, so that the frame the desktop adds stays centred too.
        QRect placed(QPoint(0, 0), frame.size());
        placed.moveCenter(area.center());
        window->setGeometry(placed);
    } else {
        // Without centring, the template position is an offset from the area's top-left corner:
        // with baseUnitX 7 and the area's left edge at 100, x = 10 units puts the window at 100 +
        // 18 = 118.
        window->move(area.topLeft() + frame.topLeft());
    }
    return window;
}

}  // namespace afx::detail
