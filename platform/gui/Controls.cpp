/*
 * Puts the classic control window classes on Qt widgets: statics, buttons, one- and multi-line
 * edits, combo boxes with their edit and list, list boxes, scroll bars, spin buttons and progress
 * bars. AfxCreateControlWidget picks a widget by the uppercased class name and installs a
 * ControlAdapter whose DefProc answers that control's messages from the widget's state. Qt signals
 * are wired to adapter methods, which tell the parent through WM_COMMAND, WM_NOTIFY, WM_DRAWITEM
 * or WM_HSCROLL/WM_VSCROLL. Text crosses between GBK bytes and Qt's UTF-16, so every position and
 * length the program sees is converted, with CR LF line ends in multi-line edits. The CStatic,
 * CButton, CEdit and other members only send messages, so whoever subclasses a control sees each
 * request, and AfxApplyCtlColor turns the parent's WM_CTLCOLOR answer into a widget palette.
 */
#include "platform/gui/Controls.h"

#include "platform/base/Collate.h"
#include "platform/gui/Dc.h"
#include "platform/gui/GbkInput.h"
#include "platform/gui/Icon.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WndPrivate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

// Each control class gets run-time class information with CWnd as its base, so the dynamic type
// checks of the framework can tell them apart.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

#ifndef CB_SETITEMHEIGHT
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#endif

UINT AfxTextControlDlgCode(DWORD style, LPARAM lParam) {
    // Every text control wants characters, selection setting and the arrow keys, whatever its
    // style.
    const UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Only a multi-line edit with ES_WANTRETURN asks for more; any other edit leaves Enter, Escape
    // and Tab to the dialog's keyboard handling.
    if (!(style & ES_MULTILINE) || !(style & ES_WANTRETURN))
        return code;
    // lParam, when not null, is the message the dialog is weighing before it hands the key on.
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // Escape stays with the dialog even in a want-return edit, so the dialog can still be
    // cancelled from it.
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return code;
    // Any other key, Enter included, is wanted by the control itself.
    return code | DLGC_WANTMESSAGE;
}

namespace {

// Positions the system counts in bytes of GBK text; Qt counts UTF-16 units.
int ByteOffset(const QString& text, int pos) {
    // The position is clamped into the text, then the GBK bytes of everything before it are
    // counted: in "a中b" position 2 covers "a中", which is 1 + 2 = 3 bytes.
    return AfxFromQt(text.left(std::clamp(pos, 0, (int)text.size()))).GetLength();
}
int CharOffset(const QString& text, int bytes) {
    // A negative byte count stands for the end of the text.
    if (bytes < 0)
        return (int)text.size();
    // Walks the characters, adding each one's GBK length, and answers the first index whose
    // preceding bytes reach the count: in "a中b" both 2 and 3 bytes give index 2, because the sum
    // jumps from 1 to 3 across the Chinese character.
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (n >= bytes)
            return i;
        n += AfxFromQt(text.mid(i, 1)).GetLength();
    }
    // A count past the text's bytes answers the text's length.
    return (int)text.size();
}

// Copies a text into a caller's buffer the way the list and combo messages do.
LRESULT CopyOut(const CString& s, LPARAM lParam) {
    // A null buffer answers CB_ERR; no size comes with the buffer, so it must hold the length plus
    // one byte, which callers learn from the matching length message first (see ItemText).
    if (!lParam)
        return CB_ERR;
    // The terminating NUL is copied too, hence the one extra byte.
    std::memcpy(reinterpret_cast<char*>(lParam), s.GetString(), (size_t)s.GetLength() + 1);
    // The answer is the length without the terminator, as the get-text messages report it.
    return s.GetLength();
}

// Stops at the first NUL so a text never carries one into Qt.
CString TextArg(LPARAM lParam) {
    // A null lParam gives an empty text, so the messages that take a text never read through a
    // null pointer.
    return lParam ? CString(reinterpret_cast<const char*>(lParam)) : CString();
}

// The mnemonic marks of a caption do not show: "&&" is one ampersand.
QString Caption(const CString& s) {
    // Each '&' is dropped and the character after it kept as it stands, so "&File" shows "File"; a
    // lone '&' at the very end is kept, since nothing follows it.
    QString q = AfxToQt(s), out;
    for (int i = 0; i < q.size(); ++i) {
        if (q[i] == u'&' && i + 1 < q.size())
            ++i;
        out += q[i];
    }
    return out;
}

void Notify(CWnd* ctl, UINT code) {
    // A control whose window is gone has no id or handle to send, so nobody is told.
    if (!ctl->m_hWnd)
        return;
    // The parent gets the control's id in the low word and the code in the high word of wParam,
    // with the control's handle in lParam.
    if (CWnd* parent = ctl->GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(ctl->GetDlgCtrlID(), code), (LPARAM)ctl->m_hWnd);
}

// Paints an owner-drawn control by asking its parent, which reflects the request to the control.
void OwnerDraw(CWnd* ctl, QPainter& painter, UINT type, UINT itemID, UINT state, QRect rect,
               ULONG_PTR data) {
    // The device context wraps the Qt painter, so the parent's GDI calls draw straight into the
    // widget being painted.
    CDC dc;
    dc.AttachPainter(&painter);
    // Qt's right and bottom are inclusive, so one is added to each for RECT's exclusive edges: a
    // 10 by 5 rectangle at the origin becomes {0, 0, 10, 5}. The action is always ODA_DRAWENTIRE.
    DRAWITEMSTRUCT dis{type,     (UINT)ctl->GetDlgCtrlID(),
                       itemID,   ODA_DRAWENTIRE,
                       state,    ctl->m_hWnd,
                       dc.m_hDC, RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1},
                       data};
    // The structure lives on this stack frame only for the length of the send, so the parent must
    // not keep a pointer to it.
    if (CWnd* parent = ctl->GetParent())
        parent->SendMessage(WM_DRAWITEM, (WPARAM)ctl->GetDlgCtrlID(), (LPARAM)&dis);
}

// ---- Static ----

class StaticAdapter : public ControlAdapter {
public:
    // Shows a static's text, icon or bitmap in a QLabel, and keeps the icon and bitmap handles
    // last set for the get messages.
    StaticAdapter(CWnd* w, QLabel* l) : ControlAdapter(w), label(l) {}
    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        // The SS_ type decides whether the text is shown, names an icon, or is only kept.
        DWORD kind = wnd->GetStyle() & SS_TYPEMASK;
        switch (msg) {
        case WM_SETTEXT:
            // The text is stored in the window's private data first, so it is kept whatever the
            // label shows.
            wnd->m_p->text = TextArg(lp);
            // Bitmap statics keep their text without showing it; SS_NOPREFIX shows ampersands as
            // they are rather than taking them as mnemonic marks.
            if (kind != SS_BITMAP && kind != SS_ICON)
                label->setText((wnd->GetStyle() & SS_NOPREFIX) ? AfxToQt(wnd->m_p->text)
                                                               : Caption(wnd->m_p->text));
            else if (kind == SS_ICON && !wnd->m_p->text.IsEmpty())
                // An icon static of a template names its icon: "#123", "123" or a name.
                SetIcon(LoadIcon(nullptr, IconName(wnd->m_p->text)));
            handled = false; // the plain window keeps the text as well
            return TRUE;
        case STM_SETICON: {
            handled = true;
            // Answers the icon set before, which the caller may restore or destroy.
            return (LRESULT)SetIcon((HICON)wp);
        }
        case STM_GETICON:
            handled = true;
            // Answers the handle held here, not one read back from the label.
            return (LRESULT)icon;
        case WM_LBUTTONUP:
            // Clicks reach the parent only when the static has SS_NOTIFY.
            if (wnd->GetStyle() & SS_NOTIFY)
                Notify(wnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (wnd->GetStyle() & SS_NOTIFY)
                Notify(wnd, STN_DBLCLK);
            return 0;
        case WM_PAINT:
            // Only an owner-drawn static is painted by its parent; for any other kind handled is
            // not set here, so the label's own painting goes ahead.
            if (kind == SS_OWNERDRAW) {
                QPainter p(label);
                OwnerDraw(wnd, p, ODT_STATIC, 0, 0, label->rect(), 0);
                handled = true;
            }
            return 0;
        case STM_SETIMAGE: {
            handled = true;
            // An icon or cursor given through STM_SETIMAGE takes the icon path; any other image
            // type is taken as a bitmap.
            if (wp == IMAGE_ICON || wp == IMAGE_CURSOR)
                return (LRESULT)SetIcon((HICON)lp);
            HBITMAP old = bitmap;
            bitmap = (HBITMAP)lp;
            // A handle that names no known bitmap, or a bitmap without an image, clears the
            // picture.
            CBitmap* b = CBitmap::FromHandle(bitmap);
            label->setPixmap(b && b->GetImage() ? QPixmap::fromImage(*b->GetImage()) : QPixmap());
            // Answers the bitmap set before, so the caller can put it back or free it.
            return (LRESULT)old;
        }
        case 0x0173: /* STM_GETIMAGE */
            handled = true;
            // Answers the handle last given, even when it showed nothing.
            return (LRESULT)bitmap;
        default:
            return 0;
        }
    }
    HICON SetIcon(HICON h) {
        // The new handle is kept first, so STM_GETICON answers it even when it cannot be drawn.
        HICON old = std::exchange(icon, h);
        // The icon is rendered at the system's icon size; an image that comes back null clears the
        // pixmap.
        QImage img = AfxIconImage(h, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
        label->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
        return old;
    }
    static LPCTSTR IconName(const CString& text) {
        const char* t = text.GetString();
        // A leading '#' is skipped before looking for digits.
        if (*t == '#')
            ++t;
        // A text that then starts with a digit becomes a numeric resource id through atoi: "#123"
        // and "123" both give 123, and "12ab" gives 12.
        if (*t >= '0' && *t <= '9')
            return MAKEINTRESOURCE(std::atoi(t));
        // Anything else is passed as the name itself, '#' included ("#abc" stays "#abc"); the
        // pointer stays valid only while the caller's text lives.
        return text.GetString();
    }
    QLabel* label;
    // The bitmap last set by STM_SETIMAGE, answered by STM_GETIMAGE; nothing here frees it.
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
};

// ---- Button ----

class ButtonAdapter : public ControlAdapter {
public:
    // Serves every BUTTON kind: for a group box `button` is null and `group` set, for every other
    // kind the reverse.
    ButtonAdapter(CWnd* w, QAbstractButton* b, QGroupBox* g)
        : ControlAdapter(w), button(b), group(g) {}

    // The kind is read from the style kept in the window's private data, so BM_SETSTYLE changes
    // what the adapter does.
    UINT Kind() const { return wnd->m_p->style & BS_TYPEMASK; }
    bool IsCheck() const {
        UINT k = Kind();
        return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
    }
    bool IsRadio() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }

    int Check() const {
        // A check box reports all three states; radio and push buttons only checked or not, and a
        // push button that is not checkable always reads 0.
        auto* cb = qobject_cast<QCheckBox*>(button);
        if (cb)
            return cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                            : (cb->isChecked() ? BST_CHECKED : 0);
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : 0;
    }
    void SetCheck(int c) {
        if (auto* cb = qobject_cast<QCheckBox*>(button)) {
            // An indeterminate state asked of a two-state box is shown as checked.
            if (c == BST_INDETERMINATE && !(Kind() == BS_3STATE || Kind() == BS_AUTO3STATE))
                c = BST_CHECKED;
            cb->setCheckState(c == BST_INDETERMINATE ? Qt::PartiallyChecked
                              : c                    ? Qt::Checked
                                                     : Qt::Unchecked);
        } else if (button && button->isCheckable()) {
            // Radio buttons, and any other checkable button, only know checked and unchecked.
            button->setChecked(c != 0);
        }
    }

    // A click: automatic buttons change their own state; the parent hears BN_CLICKED.
    void Clicked() {
        // The state is worked out from `before`, read when the press began, because Qt has already
        // toggled the widget by the time it reports the click.
        switch (Kind()) {
        case BS_AUTOCHECKBOX:
            // An automatic check box flips between unchecked and checked, whatever Qt did.
            SetCheck(before == BST_CHECKED ? 0 : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // An automatic three-state box cycles unchecked, checked, indeterminate, then
            // unchecked again.
            SetCheck(before == 0 ? BST_CHECKED : before == BST_CHECKED ? BST_INDETERMINATE : 0);
            break;
        case BS_AUTORADIOBUTTON: {
            // An automatic radio button always ends checked, even when it was checked already.
            SetCheck(BST_CHECKED);
            if (CWnd* parent = wnd->GetParent()) {
                // The other automatic radio buttons of the group are cleared.
                for (CWnd* c = parent->GetNextDlgGroupItem(wnd); c && c != wnd;
                     c = parent->GetNextDlgGroupItem(c)) {
                    // Only buttons with a ButtonAdapter and the automatic radio kind are cleared;
                    // the walk ends on coming back to this button or on a null.
                    auto* b = dynamic_cast<ButtonAdapter*>(c->m_p->adapter.get());
                    if (b && b->Kind() == BS_AUTORADIOBUTTON)
                        b->SetCheck(0);
                }
            }
            break;
        }
        default:
            // Manual check boxes and radio buttons go back to the state before the click: the
            // parent sets them itself when it hears BN_CLICKED.
            SetCheck(before);
            break;
        }
        // The parent is told last, so it reads the state the click left.
        Notify(wnd, BN_CLICKED);
    }

    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        switch (msg) {
        case WM_SETTEXT:
            // The text is kept and shown on the group's title or the button, with mnemonic marks
            // removed.
            wnd->m_p->text = TextArg(lp);
            if (group)
                group->setTitle(Caption(wnd->m_p->text));
            else if (button)
                button->setText(Caption(wnd->m_p->text));
            return TRUE;
        case BM_GETCHECK:
            handled = true;
            return Check();
        case BM_SETCHECK:
            handled = true;
            // Push buttons and group boxes ignore BM_SETCHECK, as the classic control does.
            if (IsCheck() || IsRadio())
                SetCheck((int)wp);
            return 0;
        case BM_GETSTATE:
            handled = true;
            // BM_GETSTATE adds the pushed and focus bits to the check state.
            return Check() | (button && button->isDown() ? BST_PUSHED : 0) |
                   (button && button->hasFocus() ? BST_FOCUS : 0);
        case BM_SETSTATE:
            handled = true;
            // Only the pressed look changes; no click follows.
            if (button)
                button->setDown(wp != 0);
            return 0;
        case BM_SETSTYLE: {
            handled = true;
            // Only a change between the two push kinds is taken, since the widget's class was
            // fixed when the button was made; any other change of kind is ignored.
            UINT kind = (UINT)wp & BS_TYPEMASK;
            if ((kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) &&
                (Kind() == BS_PUSHBUTTON || Kind() == BS_DEFPUSHBUTTON)) {
                wnd->m_p->style = (wnd->m_p->style & ~BS_TYPEMASK) | kind;
                // The Qt default flag follows the style, so the default look moves with
                // BS_DEFPUSHBUTTON.
                if (auto* pb = qobject_cast<QPushButton*>(button))
                    pb->setDefault(kind == BS_DEFPUSHBUTTON);
            }
            return 0;
        }
        case BM_CLICK:
            handled = true;
            // A disabled button ignores BM_CLICK; otherwise the state is read first, as a press
            // would, so Clicked works from it.
            if (button && button->isEnabled()) {
                before = Check();
                Clicked();
            }
            return 0;
        case WM_LBUTTONDOWN:
            // A press of the mouse records the state the click will start from; the message goes
            // on unhandled.
            before = Check();
            return 0;
        case WM_GETDLGCODE: {
            handled = true;
            UINT k = Kind();
            // The default push button and plain push buttons answer the codes the dialog's
            // keyboard handling uses to move the default; radios say so, so their group can be
            // stepped with arrows.
            if (k == BS_DEFPUSHBUTTON)
                return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (k == BS_PUSHBUTTON || k == BS_OWNERDRAW)
                return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadio())
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            // A group box answers as a static; check boxes and the rest as plain buttons.
            return k == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
        }
        case WM_PAINT:
            if (Kind() == BS_OWNERDRAW && button) {
                QPainter p(button);
                // The owner-draw state comes from the widget: pressed gives ODS_SELECTED, focus
                // ODS_FOCUS, disabled ODS_DISABLED.
                UINT state = (button->isDown() ? ODS_SELECTED : 0) |
                             (button->hasFocus() ? ODS_FOCUS : 0) |
                             (!button->isEnabled() ? ODS_DISABLED : 0);
                OwnerDraw(wnd, p, ODT_BUTTON, 0, state, button->rect(), 0);
                handled = true;
            }
            return 0;
        default:
            return 0;
        }
    }

    QAbstractButton* button;
    QGroupBox* group;
    // The check state when the current press or click began; Clicked computes the new state from
    // it.
    int before = 0;
};

// ---- Edit ----

class EditAdapter;

// The one-line edit (alone, a combo box's, a list's or tree's label editor). What the user brings
// in (typed keys, the input method, a paste, a drop) is shaped by the edit's rules before it goes
// in, so that one step of the undo history holds what went in and what was left out costs none.
class QmLineEdit : public QLineEdit {
public:
    // Shapes what the user brings into a one-line edit before Qt takes it in, through its owner's
    // Admit, so the edit's rules apply to typing, pasting, composition and drops alike.
    explicit QmLineEdit(QWidget* parent) : QLineEdit(parent) {
        // The edit's own limit, in bytes of GBK text, governs; Qt's (32,767 characters unless
        // told) would cut a longer paste without a word.
        setMaxLength(std::numeric_limits<int>::max());
    }
    // Null until an EditAdapter claims the edit, and again once that adapter goes; then every
    // event takes Qt's own path.
    EditAdapter* owner = nullptr;
    // Pastes the text of the clipboard (or of the selection, as a middle click does) as the
    // edit's rules shape it, as one step to undo.
    void PasteShaped(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void SeparateUndoStep();
};

// One adapter serves both edit kinds; in every construction here exactly one of `line` and `multi`
// is set.
class EditAdapter : public ControlAdapter {
public:
    // The limit of an edit the program set none for, or one without limit (EM_LIMITTEXT 0).
    static constexpr UINT kNoLimit = 0x7FFFFFFE;

    EditAdapter(CWnd* w, QmLineEdit* l, QPlainTextEdit* m) : ControlAdapter(w), line(l), multi(m) {
        // An edit starts with a limit of 30000 bytes when one-line and none when multi-line.
        limit = multi ? kNoLimit : 30000;
        if (line)
            line->owner = this;
        // `lineAlive` is a guarded pointer that goes null when Qt deletes the widget, so the
        // destructor never reaches a deleted edit.
        lineAlive = line;
    }
    ~EditAdapter() override {
        // The widget may outlive its window a moment (a label editor goes once its key is over).
        if (QmLineEdit* alive = lineAlive.data())
            alive->owner = nullptr;
    }

    // The text in Qt's own form: UTF-16 with bare newlines.
    QString Text() const { return line ? line->text() : multi->toPlainText(); }
    void SetQtText(const QString& t) {
        if (line)
            line->setText(t);
        else
            multi->setPlainText(t);
    }
    CString Gbk() const {
        // The text as the program sees it: GBK bytes, and for a multi-line edit each newline as CR
        // LF, so lengths count two bytes for each line end.
        CString s = AfxFromQt(Text());
        if (multi)
            s.Replace("\n", "\r\n");
        return s;
    }
    std::pair<int, int> Sel() const {
        if (line) {
            // QLineEdit gives -1 for the selection start when nothing is selected; then both ends
            // are the caret.
            int a = line->selectionStart();
            if (a < 0)
                return {line->cursorPosition(), line->cursorPosition()};
            return {a, a + (int)line->selectedText().size()};
        }
        QTextCursor c = multi->textCursor();
        // A text cursor's selection always answers start before end, whichever way it was made.
        return {c.selectionStart(), c.selectionEnd()};
    }
    // Byte positions in the text the system sees, with CR LF line ends.
    int ToBytes(int pos) const {
        // Example: the multi-line text "ab\ncd" at position 4 converts "ab\nc" to "ab\r\nc", which
        // is 5 bytes.
        QString t = Text().left(pos);
        CString s = AfxFromQt(t);
        if (multi)
            s.Replace("\n", "\r\n");
        return s.GetLength();
    }
    int FromBytes(int bytes) const {
        QString t = Text();
        // A negative byte count stands for the end of the text.
        if (bytes < 0)
            return (int)t.size();
        int n = 0;
        for (int i = 0; i < t.size(); ++i) {
            if (n >= bytes)
                return i;
            // A line end counts its two bytes; a count that falls inside a character or between CR
            // and LF goes to the next character: in "ab\ncd" both 3 and 4 bytes give index 3.
            n += t[i] == u'\n' && multi ? 2 : AfxFromQt(t.mid(i, 1)).GetLength();
        }
        return (int)t.size();
    }
    void SetSel(int a, int b) {
        if (a < 0) {
            // Start -1 removes the selection and leaves the caret where it is.
            if (line)
                line->deselect();
            else {
                QTextCursor c = multi->textCursor();
                c.clearSelection();
                multi->setTextCursor(c);
            }
            return;
        }
        // Both ends come as bytes; an end of -1 is the end of the text, so (0, -1) selects
        // everything. An end before the start gives a negative length, which the one-line edit
        // takes as a selection made backwards.
        int s = FromBytes(a), e = FromBytes(b);
        if (line)
            line->setSelection(s, e - s);
        else {
            QTextCursor c = multi->textCursor();
            c.setPosition(s);
            c.setPosition(e, QTextCursor::KeepAnchor);
            multi->setTextCursor(c);
        }
    }

    static bool AllDigits(QStringView text) {
        // Only ASCII 0 to 9 count as digits; an empty text counts as all digits.
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    }
    // Whether a change from the previous text to `t` puts anything but digits into a
    // digit-only control. Only what the change brought in counts: text set by code stays.
    bool RefusedAsNumber(const QString& t) const {
        // Text set by code never counts as refused, whatever the style.
        if (!(wnd->m_p->style & ES_NUMBER) || byProgram)
            return false;
        // The common head and tail of the old and new text are stripped; what remains of the new
        // text is what the change brought in.
        qsizetype head = 0, tail = 0;
        qsizetype shorter = std::min(t.size(), previous.size());
        while (head < shorter && t[head] == previous[head])
            ++head;
        while (tail < shorter - head &&
               t[t.size() - 1 - tail] == previous[previous.size() - 1 - tail])
            ++tail;
        // Example: "12" becoming "1a2" keeps head 1 and tail 1, leaving "a", so it is refused; a
        // deletion leaves nothing, which passes.
        return !AllDigits(QStringView(t).mid(head, t.size() - head - tail));
    }

    // Text the user brings into the one-line edit at the caret (in place of the selection, with
    // `replacesSelection`), shaped by the edit's rules before it goes in: a digit-only edit
    // refuses anything but digits (a beep; a paste is refused whole), characters GBK lacks are
    // taken out (and the user told which), and a text that would pass the limit, in bytes of
    // GBK text, is refused whole with EN_MAXTEXT to the parent, as a typed key is. Answers
    // what goes in; nothing when nothing does.
    std::optional<QString> Admit(QString text, bool replacesSelection) {
        // The digit rule looks at the text before anything is taken out of it, so a single
        // non-digit refuses all of it with a beep.
        if ((wnd->m_p->style & ES_NUMBER) && !AllDigits(text)) {
            MessageBeep(0);
            return std::nullopt;
        }
        // AfxTakeOutUnkept removes from `text` the characters GBK lacks and answers them, for
        // telling the user later.
        const QString unkept = AfxTakeOutUnkept(text);
        // The characters are named to the user only when the edit shows its text, so a password
        // edit does not show back what was typed.
        const bool named = line->echoMode() == QLineEdit::Normal;
        // When nothing is left after the removal, the user is told and nothing goes in.
        if (text.isEmpty()) {
            AfxTellUnkept(unkept, named);
            return std::nullopt;
        }
        const QString now = line->text();
        // A drop (no replacement) removes nothing, so the span is empty.
        auto [from, to] = replacesSelection ? Sel() : std::pair{0, 0};
        // The resulting size is the current text's bytes, less the part replaced, plus the new
        // text: "abc" with "b" selected and "中" coming in gives 3 − 1 + 2 = 4 bytes.
        const int bytes = AfxFromQt(now).GetLength() -
                          AfxFromQt(now.mid(from, to - from)).GetLength() +
                          AfxFromQt(text).GetLength();
        // Over the limit the whole text is refused rather than cut to fit, and the user is not
        // told of unkept characters.
        if (bytes > (int)limit) {
            Notify(wnd, EN_MAXTEXT);
            return std::nullopt;
        }
        // The user hears of removed characters only when the rest goes in.
        AfxTellUnkept(unkept, named);
        return text;
    }

    // Whether a rule of the edit may refuse a change (digits only, a limit the program set).
    // A multi-line edit keeps its text aside for a refusal only then: copying a long text at
    // every key would cost more than the key.
    bool Guarded() const { return line || (wnd->m_p->style & ES_NUMBER) || limit < kNoLimit; }

    // Where the multi-line edit's text changed since its last change was handled: the span
    // the change brought in, which alone is looked at for characters GBK lacks.
    void NoteChange(int position, int removed, int added) {
        // All the changes since the last one handled are merged into one span of the current text,
        // from changeFrom to changeTo.
        const int end = position + added;
        if (changeFrom < 0) {
            changeFrom = position;
            changeTo = end;
            return;
        }
        // An end past the removed part shifts by the change's net size; an end inside or before it
        // cannot be shifted and becomes the change's own end. Example: span 5 to 8, then 2 removed
        // at 1: 8 is past 3, so the end is 8 − 2 = 6 and the start 1.
        changeTo = changeTo >= position + removed ? changeTo + added - removed : end;
        changeTo = std::max(changeTo, end);
        changeFrom = std::min(changeFrom, position);
    }

    // Takes the characters GBK lacks out of the text the user brought in; answers them.
    QString TakeOutUnkept() {
        // The edit's own signals are blocked, so taking characters out does not run Edited again
        // or notify the parent.
        QSignalBlocker block(line ? static_cast<QObject*>(line) : static_cast<QObject*>(multi));
        if (multi) {
            // For a multi-line edit only the noted span is searched, clamped to the document's
            // character count; with no span noted, the whole document.
            const int end = multi->document()->characterCount();
            const bool known = changeFrom >= 0;
            return AfxTakeOutUnkept(multi->document(), known ? std::min(changeFrom, end) : 0,
                                    known ? std::min(changeTo, end) : end);
        }
        QString t = line->text();
        int at = line->cursorPosition();
        // The one-line text is searched whole, and `at` follows the caret across what is taken
        // out.
        QString unkept = AfxTakeOutUnkept(t, &at);
        // The text is set again only when something was taken out, so an ordinary change leaves
        // the widget alone.
        if (!unkept.isEmpty()) {
            line->setText(t);
            line->setCursorPosition(at);
        }
        return unkept;
    }

    // A change by the user: refused when it would exceed the limit, in bytes of GBK text, or
    // put anything but digits into a digit-only control (a pasted text is refused whole).
    // Characters GBK lacks are taken out, and the user told which. Returns whether the change
    // stays. A one-line edit has weighed its input already (Admit); this still catches what
    // came another way.
    bool Edited() {
        const bool guarded = Guarded();
        // The digit rule is checked first; when it refuses, nothing is taken out, since the whole
        // change goes back anyway.
        const bool number = guarded && RefusedAsNumber(Text());
        const QString unkept = number ? QString() : TakeOutUnkept();
        // The span's start is kept for putting the caret back, and the span cleared for the next
        // change.
        const int changedAt = changeFrom;
        changeFrom = changeTo = -1;
        // The limit is checked on the text left after unkept characters went, in GBK bytes with CR
        // LF line ends.
        bool overLimit = !number && guarded && Gbk().GetLength() > (int)limit;
        if (overLimit || number) {
            // The old text is put back with the edit's signals blocked, so this does not run again
            // for the restore.
            QSignalBlocker b1(line ? static_cast<QObject*>(line) : static_cast<QObject*>(multi));
            SetQtText(previous);
            // The span is cleared once more, because the document's own change signal is not among
            // those blocked and the restore may have noted a span.
            changeFrom = changeTo = -1;
            if (line) {
                // The one-line caret returns to where the last accepted change left it, clamped to
                // the restored text.
                line->setCursorPosition(std::min((int)previous.size(), cursor));
            } else if (changedAt >= 0) {
                // The caret goes back to where the refused change began.
                QTextCursor c = multi->textCursor();
                c.setPosition(std::min(changedAt, (int)previous.size()));
                multi->setTextCursor(c);
            }
            if (overLimit)
                Notify(wnd, EN_MAXTEXT);
            else
                MessageBeep(0);
            return false;
        }
        // Only a guarded edit keeps a copy of its text, so an unguarded multi-line edit never
        // copies its text at each key.
        if (guarded)
            previous = Text();
        // The caret after an accepted change, where a later refusal puts it back.
        cursor = line ? line->cursorPosition() : 0;
        // Any accepted change by the user sets the flag EM_GETMODIFY answers.
        modified = true;
        AfxTellUnkept(unkept, !line || line->echoMode() == QLineEdit::Normal);
        return true;
    }
    // A change the program made (its text, its replacement of the selection): no rule of the
    // user's input applies, and a refusal later goes back to this text.
    void ProgramChanged() {
        // A span noted from code's change is dropped, so it is never searched for unkept
        // characters.
        changeFrom = changeTo = -1;
        if (Guarded())
            previous = Text();
    }

    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        switch (msg) {
        case WM_SETTEXT: {
            CString s = TextArg(lp);
            // Carriage returns are dropped because Qt keeps line ends as bare newlines; a one-line
            // edit then turns each line end into a space.
            s.Remove('\r');
            QString q = AfxToQt(s);
            if (line)
                q.replace(u'\n', u' ');
            // The refusal text is set before the widget, and byProgram is set around it, so
            // neither the digit rule nor the limit turns the program's text away.
            previous = q;
            byProgram = true;
            SetQtText(q);
            byProgram = false;
            // A text the program sets counts as unmodified, even though setting it ran the change
            // handlers.
            modified = false;
            handled = true;
            return TRUE;
        }
        case WM_GETTEXTLENGTH:
            handled = true;
            // The length in GBK bytes with CR LF line ends, as WM_GETTEXT will copy it.
            return Gbk().GetLength();
        case WM_GETTEXT: {
            handled = true;
            // wParam is the size of the caller's buffer.
            return AfxCopyTextOut(Gbk(), reinterpret_cast<char*>(lp), wp);
        }
        case EM_GETSEL: {
            handled = true;
            auto [a, b] = Sel();
            // Positions go out as bytes; the pointers get the full values.
            int ba = ToBytes(a), bb = ToBytes(b);
            if (wp)
                *reinterpret_cast<DWORD*>(wp) = (DWORD)ba;
            if (lp)
                *reinterpret_cast<DWORD*>(lp) = (DWORD)bb;
            // The packed answer holds each end in 16 bits, capped at 0xFFFF.
            return MAKELONG(std::min(ba, 0xFFFF), std::min(bb, 0xFFFF));
        }
        case EM_SETSEL:
            handled = true;
            SetSel((int)wp, (int)lp);
            return 0;
        case EM_REPLACESEL: {
            handled = true;
            CString s = TextArg(lp);
            // Carriage returns are dropped, as for WM_SETTEXT; the text goes in at the selection.
            s.Remove('\r');
            // Code may put any text into a digit-only control, as it may with WM_SETTEXT.
            byProgram = true;
            // While byProgram is set the digit rule does not refuse the text, and a multi-line
            // change is taken by ProgramChanged rather than Edited.
            if (line) {
                line->insert(AfxToQt(s));
            } else {
                multi->insertPlainText(AfxToQt(s));
                modified = true; // as the one-line edit's insert counts
            }
            byProgram = false;
            return 0;
        }
        case EM_LIMITTEXT:
            handled = true;
            // 0 means no limit; any other value is a count of GBK bytes.
            limit = wp ? (UINT)wp : kNoLimit;
            // A refusal from now on goes back to the text as it is.
            previous = Text();
            return 0;
        case EM_GETLIMITTEXT:
            handled = true;
            return limit;
        case EM_SETREADONLY:
            handled = true;
            if (line)
                line->setReadOnly(wp != 0);
            else
                multi->setReadOnly(wp != 0);
            // The style bit is kept as well, so CtlColorMessage colours a read-only edit as a
            // static.
            wnd->m_p->style =
                wp ? (wnd->m_p->style | ES_READONLY) : (wnd->m_p->style & ~ES_READONLY);
            return TRUE;
        case EM_SETPASSWORDCHAR:
            handled = true;
            // Any non-zero character hides the text with Qt's own mask; a multi-line edit ignores
            // the request.
            if (line)
                line->setEchoMode(wp ? QLineEdit::Password : QLineEdit::Normal);
            return 0;
        case EM_GETMODIFY:
            handled = true;
            return modified;
        case EM_SETMODIFY:
            handled = true;
            modified = wp != 0;
            return 0;
        case EM_GETLINECOUNT:
            handled = true;
            // A one-line edit always has one line; a multi-line one has one for each text block.
            return line ? 1 : multi->document()->blockCount();
        case EM_CANUNDO:
            handled = true;
            // Undo is Qt's history of the widget, so one shaped paste is one step.
            return line ? line->isUndoAvailable() : multi->document()->isUndoAvailable();
        case EM_UNDO:
            handled = true;
            if (line)
                line->undo();
            else
                multi->undo();
            return TRUE;
        case EM_SCROLLCARET:
            handled = true;
            // Only a multi-line edit scrolls to its caret here.
            if (multi)
                multi->ensureCursorVisible();
            return TRUE;
        case WM_SETFOCUS:
            // The focus messages notify the parent and are left unhandled.
            Notify(wnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Notify(wnd, EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            handled = true;
            return AfxTextControlDlgCode(wnd->m_p->style, lp);
        case WM_STYLECHANGED:
            // Made digit-only: a refusal from now on goes back to the text as it is.
            if (wp == (WPARAM)GWL_STYLE && Guarded())
                previous = Text();
            return 0;
        default:
            return 0;
        }
    }

    // The one-line widget, or null for a multi-line edit.
    QmLineEdit* line;
    QPointer<QmLineEdit> lineAlive;
    QPlainTextEdit* multi;
    // The limit in GBK bytes; kNoLimit when none is set.
    UINT limit;
    // The text a refused change goes back to (of a multi-line edit only while Guarded).
    QString previous;
    // The one-line caret after the last accepted change.
    int cursor = 0;
    // Answered by EM_GETMODIFY; set by the user's accepted changes and by EM_REPLACESEL, cleared
    // by WM_SETTEXT and EM_SETMODIFY.
    bool modified = false;
    // Set while the program changes the text (WM_SETTEXT, EM_REPLACESEL): no user's change.
    bool byProgram = false;
    // The span of the multi-line edit's text its last change brought in; -1: none noted.
    int changeFrom = -1;
    // The span's end, exclusive, in the current text.
    int changeTo = -1;
};

void QmLineEdit::SeparateUndoStep() {
    // Qt's line edit closes a step of its undo history whenever the caret moves, as its own
    // paste does around the text it puts in; moving the caret away and back does the same.
    const QString now = text();
    // An empty text has no neighbouring position for the caret to move to, so nothing is done.
    if (now.isEmpty())
        return;
    const int at = cursorPosition();
    const bool selected = hasSelectedText();
    const int start = selectionStart(), length = selectionLength();
    // The caret steps one to the left, or to 1 when it stood at 0, which closes the current undo
    // step.
    setCursorPosition(at == 0 ? 1 : at - 1);
    // Then the caret, or the selection with its caret at the same end, is put back as it was: a
    // selection whose caret sits at its start is set from its end with a negative length.
    if (!selected)
        setCursorPosition(at);
    else if (at == start)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

void QmLineEdit::PasteShaped(QClipboard::Mode mode) {
    const QString clip = QGuiApplication::clipboard()->text(mode);
    // Nothing happens on a read-only edit, or with an empty clipboard and no selection; an empty
    // clipboard over a selection just removes the selection.
    if (isReadOnly() || (clip.isEmpty() && !hasSelectedText()))
        return;
    std::optional<QString> kept = clip;
    // Only a non-empty text goes through Admit, always as replacing the selection; without an
    // owner it goes in unshaped.
    if (owner && !clip.isEmpty())
        kept = owner->Admit(clip, true);
    if (!kept)
        return;
    // Steps are closed before and after, so the paste is one step of its own.
    SeparateUndoStep();
    insert(*kept);
    SeparateUndoStep();
}

// Whether a key types its text, as Qt's edit judges it: a printable character, not a shortcut.
static bool TypesText(const QKeyEvent* e) {
    // A key without text types nothing.
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Ctrl and Ctrl+Shift chords are shortcuts even when they carry text; the keypad bit is
    // ignored for this test.
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QChar c = text[0];
    // Control characters such as Backspace carry text but are not printable, so they go to Qt
    // unshaped.
    return c.isPrint() || c.isSurrogate() || c.category() == QChar::Other_PrivateUse ||
           c.category() == QChar::Other_Format;
}

void QmLineEdit::keyPressEvent(QKeyEvent* e) {
    // Without an owner, or when read-only, Qt handles every key as it would.
    if (!owner || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The paste keys take the shaped path, so the limit, the digit rule and the GBK rule apply to
    // them.
    if (e->matches(QKeySequence::Paste)) {
        PasteShaped();
        e->accept();
        return;
    }
    if (TypesText(e)) {
        // A typed character replaces the selection, as typing does.
        const std::optional<QString> kept = owner->Admit(e->text(), true);
        if (!kept) {
            // A refused key is accepted, so it goes no further up to the parent widgets.
            e->accept();
            return;
        }
        if (*kept != e->text()) {
            // When characters were taken out, Qt gets a copy of the key carrying only the kept
            // text, and its acceptance is passed back.
            QKeyEvent shaped(e->type(), e->key(), e->modifiers(), *kept, e->isAutoRepeat(),
                             (ushort)e->count());
            QLineEdit::keyPressEvent(&shaped);
            e->setAccepted(shaped.isAccepted());
            return;
        }
    }
    // Keys that type nothing, and text kept as it came, take Qt's own path.
    QLineEdit::keyPressEvent(e);
}

void QmLineEdit::mouseReleaseEvent(QMouseEvent* e) {
    // Where the system keeps a selection apart (X11), a middle click pastes it.
    if (owner && !isReadOnly() && e->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
        // The selection is dropped first, so the pasted selection does not replace what is
        // selected in the edit.
        deselect();
        PasteShaped(QClipboard::Selection);
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void QmLineEdit::inputMethodEvent(QInputMethodEvent* e) {
    // Only committed text is weighed; text still being composed passes untouched.
    if (owner && !isReadOnly() && !e->commitString().isEmpty()) {
        const std::optional<QString> kept = owner->Admit(e->commitString(), true);
        // A refused commit becomes empty over the same span, so the composition ends with nothing
        // put in; a shortened one carries only the kept text.
        if (!kept || *kept != e->commitString())
            e->setCommitString(kept.value_or(QString()), e->replacementStart(),
                               e->replacementLength());
    }
    QLineEdit::inputMethodEvent(e);
}

void QmLineEdit::dropEvent(QDropEvent* e) {
    const QMimeData* data = e->mimeData();
    // Text moved within the edit was in it already.
    if (!owner || isReadOnly() || !data || !data->hasText() || e->source() == this) {
        QLineEdit::dropEvent(e);
        return;
    }
    const QString text = data->text();
    // A drop goes in at the point it was let go, beside the selection rather than over it.
    const std::optional<QString> kept = owner->Admit(text, false);
    if (!kept) {
        // A refused drop ends with no action, so the drag's source sees nothing taken.
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
        return;
    }
    if (*kept == text) {
        // A text kept whole takes Qt's own drop.
        QLineEdit::dropEvent(e);
        return;
    }
    // A copy of the event carries the kept text in mime data that lives for this call; its action
    // and acceptance go back to the original so the source sees the outcome.
    QMimeData shapedData;
    shapedData.setText(*kept);
    QDropEvent shaped(e->position(), e->possibleActions(), &shapedData, e->buttons(),
                      e->modifiers(), e->type());
    shaped.setDropAction(e->dropAction());
    QLineEdit::dropEvent(&shaped);
    e->setDropAction(shaped.dropAction());
    e->setAccepted(shaped.isAccepted());
}

// ---- Shared list behaviour of list boxes and combo boxes ----

int SortedIndex(const std::vector<CString>& texts, const CString& s) {
    // A linear scan past every entry that collates at or before the text, so an equal text goes
    // after its equals and rows added in order keep that order among equals.
    int i = 0;
    while (i < (int)texts.size() && GbkCollateNoCase(texts[(size_t)i], s) <= 0)
        ++i;
    return i;
}

// Case-insensitive prefix (or whole) match, starting after nStartAfter and wrapping round.
int FindText(const std::vector<CString>& texts, int nStartAfter, const CString& s, bool exact) {
    int n = (int)texts.size();
    if (n == 0)
        return -1;
    // A start out of range, -1 included, searches from row 0; otherwise from the row after it,
    // wrapping round: with 3 rows and nStartAfter 1 the order is 2, 0, 1.
    int start = (nStartAfter < 0 || nStartAfter >= n) ? 0 : nStartAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const CString& t = texts[(size_t)i];
        // Lengths and prefixes are in GBK bytes; an empty text is a prefix of every row, so it
        // matches the first row searched.
        bool hit =
            exact ? t.CompareNoCase(s) == 0
                  : (t.GetLength() >= s.GetLength() && t.Left(s.GetLength()).CompareNoCase(s) == 0);
        if (hit)
            return i;
    }
    // No row matches: -1, which is LB_ERR and CB_ERR alike.
    return -1;
}

// A QComboBox that reports its drop-down, Enter and owner-drawn painting the way the classic combo
// box does, through the ControlAdapter it belongs to.
class QmComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    ControlAdapter* owner = nullptr;
    // Null until the adapter is set in AfxCreateControlWidget; then every notification has a
    // window to come from.
    CWnd* Wnd() const { return owner ? owner->wnd : nullptr; }
    // True from showPopup until hidePopup; answers CB_GETDROPPEDSTATE and lets typing move the
    // list's selection.
    bool dropped = false;
    bool ownerDrawn = false;
    int itemHeight = 0; // of an owner-drawn list's rows; 0: the font's
    // The window of the drop-down list (see ComboListAdapter).
    HWND listWnd = nullptr;
    void showPopup() override {
        if (Wnd())
            Notify(Wnd(), CBN_DROPDOWN);
        // The list's colours are the combo box's (or its parent's) answer to WM_CTLCOLORLISTBOX.
        if (CWnd* list = CWnd::FromHandlePermanent(listWnd))
            AfxApplyCtlColor(list);
        // Set before Qt shows the list, so anything that asks during the showing already sees it
        // dropped.
        dropped = true;
        QComboBox::showPopup();
        // A list dropped from an edit opens on the first item that begins with the typed text,
        // as the system's combo box does, rather than on the item last chosen from the list.
        if (isEditable() && !currentText().isEmpty()) {
            // Qt's own prefix match picks the row; when it is the current one already, nothing
            // moves.
            const int row = findText(currentText(), Qt::MatchStartsWith);
            if (row >= 0 && row != currentIndex()) {
                const QModelIndex at = model()->index(row, modelColumn(), rootModelIndex());
                view()->setCurrentIndex(at);
                view()->scrollTo(at, QAbstractItemView::PositionAtCenter);
            }
        }
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // Cleared before CBN_CLOSEUP, so the parent reads the list as closed.
        dropped = false;
        if (Wnd())
            Notify(Wnd(), CBN_CLOSEUP);
    }

protected:
    // Enter in the edit selects nothing (Qt would pick the item the text names): the system's
    // combo box leaves Enter to the dialog.
    void keyPressEvent(QKeyEvent* e) override {
        // Enter in an editable combo is ignored, so it goes on to the dialog; all other keys take
        // Qt's path.
        if (isEditable() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            e->ignore();
            return;
        }
        QComboBox::keyPressEvent(e);
    }
    // An owner-drawn drop-down list box shows its selection as the parent draws it.
    void paintEvent(QPaintEvent* e) override {
        // Editable boxes, ordinary ones and boxes without a window paint as Qt does.
        if (!ownerDrawn || isEditable() || !Wnd()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // The style draws the frame and arrow with no text or icon, leaving the field for the
        // parent.
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        QPainter painter(this);
        style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &painter, this);
        QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // With nothing selected the row is -1 and its item data 0.
        int row = currentIndex();
        UINT state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) |
                     (isEnabled() ? 0 : ODS_DISABLED);
        painter.save();
        // The parent draws the current row in the edit field only, clipped to it, with the painter
        // restored afterwards.
        painter.setClipRect(field);
        OwnerDraw(Wnd(), painter, ODT_COMBOBOX, (UINT)row, state, field, ItemData(row));
        painter.restore();
    }

public:
    ULONG_PTR ItemData(int row) const;
};

// The rows of an owner-drawn combo box's list are drawn by its parent (reflected to the combo).
class ComboDrawDelegate : public QStyledItemDelegate {
public:
    explicit ComboDrawDelegate(QmComboBox* c) : QStyledItemDelegate(c), combo(c) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Without a window nothing is drawn, as no parent could be asked.
        if (!combo->Wnd())
            return;
        UINT state = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0) |
                     ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0) |
                     (!(option.state & QStyle::State_Enabled) ? ODS_DISABLED : 0);
        painter->save();
        // The row's item data comes from the combo adapter, 0 for a row it does not know.
        OwnerDraw(combo->Wnd(), *painter, ODT_COMBOBOX, (UINT)index.row(), state, option.rect,
                  combo->ItemData(index.row()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Rows take the height set by CB_SETITEMHEIGHT, else the font's height plus 4; the width
        // is left to the view.
        return QSize(10, combo->itemHeight > 0 ? combo->itemHeight
                                               : QFontMetrics(combo->font()).height() + 4);
    }
    QmComboBox* combo;
};

// The drop-down list as a window of its own: the combo box moves its selection and its top row
// through the list's window procedure (LB_SETCURSEL, LB_SETTOPINDEX), as the system's combo box
// does, so whoever subclasses the list sees, and may change, those moves.
class ComboListAdapter : public ControlAdapter {
public:
    ComboListAdapter(CWnd* w, QmComboBox* c) : ControlAdapter(w), combo(c) {}
    QmComboBox* combo;
    // The row the list reports as current, -1 for none; OnAttached keeps it in step with the
    // view's current row as the user moves.
    int cur = -1;

    QModelIndex Index(int i) const { return combo->model()->index(i, combo->modelColumn()); }
    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM, bool& handled) override {
        // Every message below is handled here; only the default branch leaves a message to the
        // plain window.
        handled = true;
        int n = combo->count();
        int i = (int)wp;
        QAbstractItemView* view = combo->view();
        switch (msg) {
        case LB_SETCURSEL:
            // An index out of range, -1 included, clears the selection and answers LB_ERR.
            if (i < 0 || i >= n) {
                cur = -1;
                view->selectionModel()->clear();
                return LB_ERR;
            }
            cur = i;
            view->selectionModel()->setCurrentIndex(Index(i), QItemSelectionModel::ClearAndSelect);
            // The chosen row is scrolled into view.
            view->scrollTo(Index(i));
            return i;
        case LB_GETCURSEL:
            return cur;
        case LB_SETTOPINDEX:
            // An index out of range leaves the view as it is.
            if (i < 0 || i >= n)
                return LB_ERR;
            view->scrollTo(Index(i), QAbstractItemView::PositionAtTop);
            return 0;
        case LB_GETTOPINDEX: {
            // The row under the view's top-left corner; 0 when there is none.
            QModelIndex top = view->indexAt(QPoint(1, 1));
            return top.isValid() ? top.row() : 0;
        }
        case LB_GETCOUNT:
            return n;
        default:
            handled = false;
            return 0;
        }
    }
};

// While the list is down the keyboard belongs to it; typing and the editing keys still go to
// the edit, as they do with the system's list, and only the list's own keys stay.
class PopupTypingFilter : public QObject {
public:
    // Owned by the combo box through Qt's parent link, so it goes with the combo.
    explicit PopupTypingFilter(QmComboBox* c) : QObject(c), combo(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // Only key presses and releases of an editable combo are looked at.
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) ||
            !combo->isEditable())
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // Ctrl and Alt chords stay with the list.
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        static const int editing[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                                      Qt::Key_Right,     Qt::Key_Home,   Qt::Key_End};
        // A printable character, or one of the editing keys, goes to the edit; any other key (the
        // arrows up and down, Enter, Escape) stays with the list.
        bool typing = !ke->text().isEmpty() && ke->text()[0].isPrint();
        if (!typing &&
            std::find(std::begin(editing), std::end(editing), ke->key()) == std::end(editing))
            return false;
        // A copy of the key is sent to the combo box, which hands it to its edit, and the original
        // is kept from the list.
        QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(),
                       (ushort)ke->count());
        QCoreApplication::sendEvent(combo, &copy);
        return true;
    }
    QmComboBox* combo;
};

// Keeps the program's view of a combo box's rows (its texts and item data, parallel to Qt's rows)
// and answers the CB_ messages from them.
class ComboAdapter : public ControlAdapter {
public:
    ComboAdapter(CWnd* w, QmComboBox* c) : ControlAdapter(w), combo(c) {}
    // In step with Qt's rows: every insert, delete and reset below changes both.
    std::vector<CString> texts;
    std::vector<DWORD_PTR> data;
    QmComboBox* combo;
    HWND editWnd = nullptr;

    // The edit of an editable combo box is its first child window (id 1001, as the system's),
    // and its drop-down list a window of class "ComboLBox".
    void OnAttached() override {
        // Only an editable combo made with a QmLineEdit gets an edit window.
        if (auto* line = dynamic_cast<QmLineEdit*>(combo->lineEdit())) {
            auto* edit = new CTemplateItem<CEdit>;
            CREATESTRUCT cs{};
            cs.lpszClass = "Edit";
            cs.style = WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL;
            cs.hMenu = (HMENU)(UINT_PTR)1001;
            // When attaching fails, the CEdit object is deleted and the combo has no edit window,
            // so EditPart answers null.
            if (AfxAttachInnerWidget(edit, line, cs, true)) {
                edit->m_p->adapter = std::make_unique<EditAdapter>(edit, line, nullptr);
                editWnd = edit->m_hWnd;
                // The edit also shows what the combo box puts there (a chosen row, the combo
                // box's own text): the user's next change is weighed against that.
                QObject::connect(line, &QLineEdit::textChanged, [this](const QString&) {
                    if (EditAdapter* part = EditPart())
                        part->previous = part->Text();
                });
            } else {
                delete edit;
            }
        }
        QAbstractItemView* view = combo->view();
        auto* list = new CTemplateItem<CListBox>;
        CREATESTRUCT cs{};
        cs.lpszClass = "ComboLBox";
        cs.style = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
        // A list that cannot be attached is deleted; the combo then has no list window, and Select
        // and the other list moves use the Qt view alone.
        if (AfxAttachInnerWidget(list, view, cs, false)) {
            auto adapter = std::make_unique<ComboListAdapter>(list, combo);
            ComboListAdapter* a = adapter.get();
            list->m_p->adapter = std::move(adapter);
            combo->listWnd = list->m_hWnd;
            // `cur` follows the view's current row, so LB_GETCURSEL answers the row the user moved
            // to.
            QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged,
                             [a](const QModelIndex& now, const QModelIndex&) {
                                 a->cur = now.isValid() ? now.row() : -1;
                             });
            // The filter is installed on the view, so it sees the keys the open list would take.
            view->installEventFilter(new PopupTypingFilter(combo));
        } else {
            delete list;
        }
    }
    CWnd* KeyWindow() override { return CWnd::FromHandlePermanent(editWnd); }
    EditAdapter* EditPart() const {
        // The edit's window is looked up again each time, so a gone edit answers null.
        CWnd* edit = CWnd::FromHandlePermanent(editWnd);
        return edit ? dynamic_cast<EditAdapter*>(edit->m_p->adapter.get()) : nullptr;
    }

    // Selects a row the way the system's combo box does: through its list, whose answer is the
    // selection (the edit shows that row's text).
    LRESULT Select(int i) {
        int n = (int)texts.size();
        int sel = i;
        if (CWnd* list = CWnd::FromHandlePermanent(combo->listWnd)) {
            // The move goes through the list's window procedure and its answer is read back, so a
            // subclass of the list that changes or refuses the move decides the selection.
            list->SendMessage(LB_SETCURSEL, (WPARAM)i, 0);
            sel = (int)list->SendMessage(LB_GETCURSEL, 0, 0);
        }
        // Signals are blocked, so a selection by code sends no CBN_SELCHANGE.
        QSignalBlocker b(combo);
        // An index out of range, -1 included, clears the selection and an editable combo's text,
        // answering CB_ERR.
        if (sel < 0 || sel >= n) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
            return CB_ERR;
        }
        combo->setCurrentIndex(sel);
        return sel;
    }
    // Typing with the list down moves the list's selection to the first row the text begins.
    void EditChangedWhileDropped() {
        CWnd* list = CWnd::FromHandlePermanent(combo->listWnd);
        // Only while the list is down and has a window.
        if (!combo->dropped || !list)
            return;
        CString text = AfxFromQt(combo->currentText());
        // An empty text, or one no row begins with, gives -1, which clears the list's selection.
        int k = text.IsEmpty() ? -1 : FindText(texts, -1, text, false);
        list->SendMessage(LB_SETCURSEL, (WPARAM)k, 0);
    }

    int Insert(int index, const CString& s) {
        // An index out of range, -1 included, appends.
        if (index < 0 || index > (int)texts.size())
            index = (int)texts.size();
        texts.insert(texts.begin() + index, s);
        data.insert(data.begin() + index, 0);
        QSignalBlocker b(combo);
        // The edit's text and whether anything was selected are read before Qt inserts, since Qt
        // may select the new row.
        QString edit = combo->isEditable() ? combo->currentText() : QString();
        bool noSelection = combo->currentIndex() < 0;
        combo->insertItem(index, AfxToQt(s));
        // Qt selects the first row added to an empty box; the system leaves it unselected.
        if (noSelection && !combo->isEditable())
            combo->setCurrentIndex(-1);
        // When the first row goes into an editable box, Qt would put it in the edit; the typed
        // text comes back and nothing is selected.
        if (combo->isEditable() && combo->count() == 1) {
            combo->setCurrentIndex(-1);
            combo->setEditText(edit);
        }
        // Answers the row the text went to, as CB_ADDSTRING and CB_INSERTSTRING do.
        return index;
    }

    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        // Handled unless the default branch says otherwise.
        handled = true;
        int n = (int)texts.size();
        int i = (int)wp;
        switch (msg) {
        case WM_GETDLGCODE:
            // The arrows go through the choices; an open list takes every key.
            return DLGC_WANTARROWS | DLGC_WANTCHARS |
                   (combo->view()->isVisible() ? DLGC_WANTALLKEYS : 0);
        case CB_ADDSTRING: {
            CString s = TextArg(lp);
            // CBS_SORT places a text by collation; CB_INSERTSTRING never sorts.
            return Insert((wnd->m_p->style & CBS_SORT) ? SortedIndex(texts, s) : n, s);
        }
        case CB_INSERTSTRING:
            return Insert(i, TextArg(lp));
        case CB_DELETESTRING: {
            if (i < 0 || i >= n)
                return CB_ERR;
            // The row goes from texts, data and Qt alike, signals blocked; the answer is the count
            // left.
            texts.erase(texts.begin() + i);
            data.erase(data.begin() + i);
            QSignalBlocker b(combo);
            combo->removeItem(i);
            return n - 1;
        }
        case CB_RESETCONTENT: {
            texts.clear();
            data.clear();
            QSignalBlocker b(combo);
            combo->clear();
            // Answers 0 (CB_ERR + 1).
            return CB_ERR + 1;
        }
        case CB_GETCOUNT:
            return n;
        case CB_GETCURSEL:
            // Qt's current index, -1 for none, which is CB_ERR.
            return combo->currentIndex();
        case CB_SETCURSEL:
            return Select(i);
        case CB_GETLBTEXT:
            // The caller's buffer must fit the length CB_GETLBTEXTLEN gives plus one.
            return (i < 0 || i >= n) ? CB_ERR : CopyOut(texts[(size_t)i], lp);
        case CB_GETLBTEXTLEN:
            return (i < 0 || i >= n) ? CB_ERR : texts[(size_t)i].GetLength();
        case CB_FINDSTRING:
            return FindText(texts, i, TextArg(lp), false);
        case CB_FINDSTRINGEXACT:
            return FindText(texts, i, TextArg(lp), true);
        case CB_SELECTSTRING: {
            int k = FindText(texts, i, TextArg(lp), false);
            // A found row is selected through Select, so the answer is the list's; none found
            // answers -1.
            return k >= 0 ? Select(k) : k;
        }
        case CB_GETITEMDATA:
            // Out of range answers CB_ERR, which cannot be told apart from item data of -1.
            return (i < 0 || i >= n) ? CB_ERR : (LRESULT)data[(size_t)i];
        case CB_SETITEMDATA:
            if (i < 0 || i >= n)
                return CB_ERR;
            data[(size_t)i] = (DWORD_PTR)lp;
            return 0;
        case CB_SHOWDROPDOWN:
            // Showing or hiding goes through showPopup and hidePopup, so the parent hears
            // CBN_DROPDOWN and CBN_CLOSEUP.
            if (wp)
                combo->showPopup();
            else
                combo->hidePopup();
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return combo->dropped;
        case CB_GETEDITSEL: {
            QLineEdit* e = combo->lineEdit();
            // A drop-down list has no edit, so the edit messages answer CB_ERR.
            if (!e)
                return CB_ERR;
            QString t = e->text();
            // With no selection both ends are the caret; positions go out as GBK bytes.
            int a = e->selectionStart() < 0 ? e->cursorPosition() : e->selectionStart();
            int b = e->selectionStart() < 0 ? a : a + (int)e->selectedText().size();
            int ba = ByteOffset(t, a), bb = ByteOffset(t, b);
            if (wp)
                *reinterpret_cast<DWORD*>(wp) = (DWORD)ba;
            if (lp)
                *reinterpret_cast<DWORD*>(lp) = (DWORD)bb;
            return MAKELONG(ba, bb);
        }
        case CB_SETEDITSEL: {
            QLineEdit* e = combo->lineEdit();
            if (!e)
                return CB_ERR;
            // Both ends come as signed 16-bit halves: a start of -1 only removes the selection, an
            // end of -1 reaches the end of the text.
            short a = (short)LOWORD(lp), b = (short)HIWORD(lp);
            if (a < 0) {
                e->deselect();
                return TRUE;
            }
            int s = CharOffset(e->text(), a), t = CharOffset(e->text(), b);
            e->setSelection(s, t - s);
            return TRUE;
        }
        case CB_LIMITTEXT:
            // The edit part's limit (0: none).
            if (CWnd* edit = CWnd::FromHandlePermanent(editWnd))
                edit->SendMessage(EM_LIMITTEXT, wp);
            return TRUE;
        case CB_SETITEMHEIGHT:
            // The list's rows (the edit field keeps the height of its font).
            if ((int)wp >= 0 && (int)lp > 0) {
                combo->itemHeight = (int)lp;
                // The view lays out again, so every row asks the delegate for the new height.
                combo->view()->doItemsLayout();
            }
            return 0;
        case CB_GETITEMHEIGHT:
            // Answers the set height, or the default the delegate uses.
            return combo->itemHeight > 0 ? combo->itemHeight
                                         : QFontMetrics(combo->font()).height() + 4;
        case CB_SETTOPINDEX: {
            CWnd* list = CWnd::FromHandlePermanent(combo->listWnd);
            // The top row moves through the list's window procedure as well.
            if (i < 0 || i >= n || !list)
                return CB_ERR;
            return list->SendMessage(LB_SETTOPINDEX, (WPARAM)i, 0);
        }
        case WM_CTLCOLORLISTBOX:
            // Unanswered, the list's colours are the parent's choice.
            if (CWnd* parent = wnd->GetParent())
                return parent->SendMessage(msg, wp, lp);
            return 0;
        case WM_SETTEXT: {
            // A drop-down list has no edit, so setting text fails with CB_ERR.
            if (!combo->isEditable())
                return CB_ERR;
            QSignalBlocker b(combo);
            // Signals are blocked, so a text set by code sends no CBN_EDITCHANGE.
            combo->setEditText(AfxToQt(TextArg(lp)));
            return TRUE;
        }
        case WM_GETTEXTLENGTH:
            // The text shown, in GBK bytes: the edit's text or the selected row's.
            return AfxFromQt(combo->currentText()).GetLength();
        case WM_GETTEXT: {
            return AfxCopyTextOut(AfxFromQt(combo->currentText()), reinterpret_cast<char*>(lp), wp);
        }
        case WM_SETFOCUS:
            // The parent is told and the message is left unhandled.
            handled = false;
            Notify(wnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            handled = false;
            Notify(wnd, CBN_KILLFOCUS);
            return 0;
        default:
            handled = false;
            return 0;
        }
    }
};

ULONG_PTR QmComboBox::ItemData(int row) const {
    // The owner is taken to be the ComboAdapter AfxCreateControlWidget gives the combo; without
    // it, or for a row out of range, the data is 0.
    auto* a = static_cast<ComboAdapter*>(owner);
    return a && row >= 0 && row < (int)a->data.size() ? a->data[(size_t)row] : 0;
}

// ---- List box ----

class ListAdapter;

// Owner-drawn rows are drawn by the list box's parent (reflected to the list box).
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(ListAdapter* a, QObject* parent) : QStyledItemDelegate(parent), adapter(a) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The adapter whose item data and row height the delegate uses.
    ListAdapter* adapter;
};

// Keeps a list box's rows (texts and item data, parallel to Qt's rows) and answers the LB_
// messages from them and the widget.
class ListAdapter : public ControlAdapter {
public:
    ListAdapter(CWnd* w, QListWidget* l) : ControlAdapter(w), list(l) {}
    std::vector<CString> texts;
    std::vector<DWORD_PTR> data;
    std::map<int, int> heights;
    // The height of every row in pixels; replaced on creation by the font's height plus 2, and for
    // an owner-drawn list by the parent's answer.
    int itemHeight = 16;
    QListWidget* list;
    // Set while code changes the rows or the selection, so the selection signal sends no
    // LBN_SELCHANGE.
    bool quiet = false;
    // The measuring request of an owner-drawn list, held until WM_CREATE, when the list has a
    // window the parent can see.
    std::optional<MEASUREITEMSTRUCT> pendingMeasure;

    bool OwnerDraw() const { return (wnd->m_p->style & LBS_OWNERDRAWFIXED) != 0; }
    // A plain list always has strings; an owner-drawn one only with LBS_HASSTRINGS.
    bool HasStrings() const { return !OwnerDraw() || (wnd->m_p->style & LBS_HASSTRINGS); }
    // Either multiple-selection style makes the list a multiple one.
    bool Multi() const { return (wnd->m_p->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

    int Insert(int index, LPARAM lp) {
        // An index out of range, -1 included, appends.
        if (index < 0 || index > (int)texts.size())
            index = (int)texts.size();
        // Without strings, the "text" of a row is its item data.
        CString s = HasStrings() ? TextArg(lp) : CString();
        texts.insert(texts.begin() + index, s);
        data.insert(data.begin() + index, HasStrings() ? 0 : (DWORD_PTR)lp);
        quiet = true;
        auto* item = new QListWidgetItem(AfxToQt(s));
        // Each row's size hint is the current row height.
        item->setSizeHint(QSize(0, itemHeight));
        list->insertItem(index, item);
        quiet = false;
        return index;
    }

    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        // Handled unless the default branch says otherwise.
        handled = true;
        int n = (int)texts.size();
        int i = (int)wp;
        // Tests an index against the row count as it was when the message came.
        auto inRange = [&](int k) { return k >= 0 && k < n; };
        switch (msg) {
        case WM_GETDLGCODE:
            // The arrows move in the list (and so choose), typing finds a row.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING:
            // Sorted only when the style asks and the rows have strings; an owner-drawn list
            // without strings always appends.
            return Insert(
                (wnd->m_p->style & LBS_SORT) && HasStrings() ? SortedIndex(texts, TextArg(lp)) : n,
                lp);
        case LB_INSERTSTRING:
            return Insert(i, lp);
        case LB_DELETESTRING:
            if (!inRange(i))
                return LB_ERR;
            texts.erase(texts.begin() + i);
            data.erase(data.begin() + i);
            quiet = true;
            // takeItem hands the row to the caller, so it is deleted here; the answer is the count
            // left.
            delete list->takeItem(i);
            quiet = false;
            return n - 1;
        case LB_RESETCONTENT:
            texts.clear();
            data.clear();
            quiet = true;
            list->clear();
            quiet = false;
            return 0;
        case LB_GETCOUNT:
            return n;
        case LB_GETCURSEL:
            // A multiple-selection list answers its focus row whether or not it is selected.
            if (Multi())
                return list->currentRow();
            // A single-selection list answers the current row only when it is selected, else
            // LB_ERR.
            return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow()
                                                                            : LB_ERR;
        case LB_SETCURSEL:
            // Multiple-selection lists are chosen through LB_SETSEL instead.
            if (Multi())
                return LB_ERR;
            quiet = true;
            // Any index out of range clears the selection; -1 answers 0 and any other LB_ERR.
            if (!inRange(i)) {
                list->clearSelection();
                list->setCurrentRow(-1);
                quiet = false;
                return i == -1 ? 0 : LB_ERR;
            }
            list->setCurrentRow(i);
            quiet = false;
            return i;
        case LB_GETSEL:
            // Out of range answers LB_ERR.
            return inRange(i) ? (list->item(i)->isSelected() ? 1 : 0) : LB_ERR;
        case LB_SETSEL: {
            if (!Multi())
                return LB_ERR;
            // lParam is the row, -1 standing for every row; wParam says select or not.
            int k = (int)lp;
            quiet = true;
            if (k == -1)
                for (int j = 0; j < n; ++j)
                    list->item(j)->setSelected(wp != 0);
            else if (inRange(k))
                list->item(k)->setSelected(wp != 0);
            quiet = false;
            return inRange(k) || k == -1 ? 0 : LB_ERR;
        }
        case LB_GETSELCOUNT: {
            if (!Multi())
                return LB_ERR;
            int c = 0;
            for (int j = 0; j < n; ++j)
                c += list->item(j)->isSelected();
            return c;
        }
        case LB_GETSELITEMS: {
            if (!Multi())
                return LB_ERR;
            int c = 0;
            // At most wParam rows go into the caller's int array, in row order; the answer is how
            // many.
            for (int j = 0; j < n && c < i; ++j)
                if (list->item(j)->isSelected())
                    reinterpret_cast<int*>(lp)[c++] = j;
            return c;
        }
        case LB_GETTEXT:
            if (!inRange(i))
                return LB_ERR;
            // Without strings the row's item data is copied into the buffer, and the answer is its
            // size.
            if (!HasStrings()) {
                *reinterpret_cast<DWORD_PTR*>(lp) = data[(size_t)i];
                return sizeof(DWORD_PTR);
            }
            // The caller's buffer must fit the length LB_GETTEXTLEN gives plus one.
            return CopyOut(texts[(size_t)i], lp);
        case LB_GETTEXTLEN:
            return inRange(i) ? texts[(size_t)i].GetLength() : LB_ERR;
        case LB_FINDSTRING:
            return FindText(texts, i, TextArg(lp), false);
        case LB_FINDSTRINGEXACT:
            return FindText(texts, i, TextArg(lp), true);
        case LB_SELECTSTRING: {
            int k = FindText(texts, i, TextArg(lp), false);
            // Only a single-selection list selects the row it finds; a multiple one just answers
            // it.
            if (k >= 0 && !Multi()) {
                quiet = true;
                list->setCurrentRow(k);
                quiet = false;
            }
            return k;
        }
        case LB_GETITEMDATA:
            return inRange(i) ? (LRESULT)data[(size_t)i] : LB_ERR;
        case LB_SETITEMDATA:
            if (!inRange(i))
                return LB_ERR;
            data[(size_t)i] = (DWORD_PTR)lp;
            return 0;
        case LB_GETTOPINDEX: {
            // The row under the top-left corner of the view; 0 when there is none.
            QListWidgetItem* top = list->itemAt(1, 1);
            return top ? list->row(top) : 0;
        }
        case LB_SETTOPINDEX:
            if (!inRange(i))
                return LB_ERR;
            list->scrollToItem(list->item(i), QAbstractItemView::PositionAtTop);
            return 0;
        case LB_SETITEMHEIGHT:
            // The height comes from the low word and is at least 1; one height serves every row,
            // whatever wParam asks for.
            itemHeight = std::max(1, (int)LOWORD(lp));
            for (int j = 0; j < n; ++j)
                list->item(j)->setSizeHint(QSize(0, itemHeight));
            return 0;
        case LB_GETITEMHEIGHT:
            return itemHeight;
        case WM_CREATE:
            // The creation goes on unhandled after the measuring.
            handled = false;
            // An owner-drawn list asks its parent for the row height once it exists.
            if (pendingMeasure) {
                // The request is taken out first, so the parent is asked only once.
                MEASUREITEMSTRUCT mis = *pendingMeasure;
                pendingMeasure.reset();
                if (CWnd* parent = wnd->GetParent())
                    parent->SendMessage(WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
                // An answer below 1 becomes 1.
                itemHeight = std::max(1, (int)mis.itemHeight);
            }
            return 0;
        case LB_GETITEMRECT: {
            if (!inRange(i))
                return LB_ERR;
            // Qt gives the row's place in the viewport; the viewport's offset in the list moves it
            // into the list's own coordinates.
            QRect r = list->visualItemRect(list->item(i));
            QPoint off = list->viewport()->mapTo(list, QPoint(0, 0));
            r.translate(off);
            *reinterpret_cast<RECT*>(lp) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            return 0;
        }
        default:
            handled = false;
            return 0;
        }
    }
};

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    UINT state = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0) |
                 ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0) |
                 (!(option.state & QStyle::State_Enabled) ? ODS_DISABLED : 0);
    int row = index.row();
    // A row past the adapter's data draws with item data 0.
    ULONG_PTR item = row < (int)adapter->data.size() ? adapter->data[(size_t)row] : 0;
    painter->save();
    OwnerDraw(adapter->wnd, *painter, ODT_LISTBOX, (UINT)row, state, option.rect, item);
    painter->restore();
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row takes the list's one height; the width is left to the view.
    return QSize(10, adapter->itemHeight);
}

// ---- Scroll bar ----

class ScrollAdapter : public ControlAdapter {
public:
    ScrollAdapter(CWnd* w, QScrollBar* b) : ControlAdapter(w), bar(b) {}
    // The page and the classic maximum (Qt keeps the last thumb position instead).
    SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        handled = true;
        switch (msg) {
        case SBM_SETPOS: {
            // Signals are blocked, so a position set by code sends nothing to the parent; the
            // answer is the position before.
            int old = bar->value();
            QSignalBlocker b(bar);
            bar->setValue((int)wp);
            return old;
        }
        case SBM_GETPOS:
            return bar->value();
        case SBM_SETRANGE: {
            // A range set without a page makes the bar's own maximum the classic one again.
            info.nPage = 0;
            QSignalBlocker b(bar);
            bar->setRange((int)wp, (int)lp);
            return 0;
        }
        case SBM_GETRANGE:
            if (wp)
                *reinterpret_cast<int*>(wp) = bar->minimum();
            // With a page set, the classic maximum is the one kept, not Qt's smaller one.
            if (lp)
                *reinterpret_cast<int*>(lp) = info.nPage ? info.nMax : bar->maximum();
            return 0;
        case SBM_SETSCROLLINFO: {
            if (!lp)
                return 0;
            // The current state is read from the bar before the caller's fields are merged in by
            // their mask.
            info.nMin = bar->minimum();
            info.nPos = bar->value();
            if (!info.nPage)
                info.nMax = bar->maximum();
            AfxMergeScrollInfo(info, *reinterpret_cast<SCROLLINFO*>(lp));
            // Qt's range is the positions the thumb can take; its page step sizes the thumb.
            QSignalBlocker b(bar);
            // Qt's range ends where the thumb's top can go: nMin 0, nMax 99 and nPage 10 give 0 to
            // 90 with a page step of 10; a page of 0 or 1 leaves the range at nMax.
            bar->setRange(info.nMin, info.nMax - std::max(0, (int)info.nPage - 1));
            bar->setPageStep(std::max(1, (int)info.nPage));
            bar->setValue(info.nPos);
            // Answers the merged position, which Qt has clamped into its range.
            return info.nPos;
        }
        case SBM_GETSCROLLINFO: {
            auto* out = reinterpret_cast<SCROLLINFO*>(lp);
            if (!out)
                return FALSE;
            SCROLLINFO now = info;
            now.nMin = bar->minimum();
            now.nPos = bar->value();
            // The track position is where the thumb is while it is dragged.
            now.nTrackPos = bar->sliderPosition();
            if (!info.nPage)
                now.nMax = bar->maximum();
            // Only the fields the caller's mask asks for are copied.
            AfxCopyScrollInfo(now, *out, out->fMask);
            return TRUE;
        }
        default:
            handled = false;
            return 0;
        }
    }
    // The bar does not move by itself: its parent hears the request and sets the position.
    void Action(int action) {
        // Each Qt action becomes its scroll code; any other action is ignored.
        UINT code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            return;
        }
        // The position Qt would go to is read before the slider is put back, so the parent hears
        // where the user meant.
        int pos = bar->sliderPosition();
        // For every step but a drag the slider goes back to the value, so the bar moves only when
        // the parent sets the position; a drag keeps tracking.
        if (code != SB_THUMBTRACK)
            bar->setSliderPosition(bar->value());
        Send(code, pos);
    }
    void Send(UINT code, int pos) {
        // The position travels in 16 bits of wParam and the bar's own handle in lParam, as the
        // parent's scroll handler expects from a scroll bar control.
        if (CWnd* parent = wnd->GetParent())
            parent->SendMessage(bar->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL,
                                MAKEWPARAM(code, (WORD)pos), (LPARAM)wnd->m_hWnd);
    }
    QScrollBar* bar;
};

// ---- Spin button ----

class SpinWidget : public QWidget {
public:
    // Draws the two arrow halves of a spin button, steps its position on a click and keeps its
    // range, position and buddy.
    explicit SpinWidget(QWidget* parent) : QWidget(parent) {}
    ControlAdapter* owner = nullptr;
    CWnd* Wnd() const { return owner ? owner->wnd : nullptr; }
    int lower = 100, upper = 0, pos = 0; // the control's classic default range runs backwards
    HWND buddy = nullptr;
    int pressed = 0; // +1 top, -1 bottom

    // UDS_HORZ puts the buttons side by side, left and right.
    bool Horizontal() const { return Wnd() && (Wnd()->m_p->style & UDS_HORZ); }

    void SetPos(int p) {
        // The position is clamped into the range whichever way it runs: with the default 100 to 0,
        // 150 becomes 100.
        int lo = std::min(lower, upper), hi = std::max(lower, upper);
        pos = std::clamp(p, lo, hi);
        // With UDS_SETBUDDYINT the buddy's text becomes the decimal position after every change.
        if (Wnd() && buddy && (Wnd()->m_p->style & UDS_SETBUDDYINT))
            if (CWnd* b = CWnd::FromHandle(buddy)) {
                CString s;
                s.Format("%d", pos);
                b->SetWindowText(s);
            }
        update();
    }

    // One step toward the upper end of the range (up/right) or the lower one.
    void Step(int direction) {
        // With the range running backwards the upper button subtracts: direction +1 with 100 to 0
        // gives a delta of -1.
        int delta = (upper >= lower ? 1 : -1) * direction;
        UINT nmCode = UDN_DELTAPOS;
        // The parent is told the position and the delta before anything moves.
        NMUPDOWN nm{{Wnd()->m_hWnd, (UINT_PTR)Wnd()->GetDlgCtrlID(), nmCode}, pos, delta};
        CWnd* parent = Wnd()->GetParent();
        HWND self = Wnd()->m_hWnd;
        if (parent && parent->SendMessage(WM_NOTIFY, (WPARAM)Wnd()->GetDlgCtrlID(), (LPARAM)&nm))
            return; // the parent refused the change
        // The parent's handler may have destroyed the control, so the handle is checked before it
        // is touched again.
        if (!IsWindow(self))
            return;
        int lo = std::min(lower, upper), hi = std::max(lower, upper);
        // The parent may change iDelta; the step taken is its answer.
        int next = pos + nm.iDelta;
        // Past either end UDS_WRAP jumps to the other end; without it the position stops at the
        // end: with 0 to 10 at 10 and a delta of +1, it becomes 0 with wrap and stays 10 without.
        if (next > hi)
            next = (Wnd()->m_p->style & UDS_WRAP) ? lo : hi;
        else if (next < lo)
            next = (Wnd()->m_p->style & UDS_WRAP) ? hi : lo;
        SetPos(next);
        if (parent) {
            UINT m = Horizontal() ? WM_HSCROLL : WM_VSCROLL;
            // Then the parent hears SB_THUMBPOSITION and SB_ENDSCROLL with the new position, as
            // the classic spin button sends.
            parent->SendMessage(m, MAKEWPARAM(SB_THUMBPOSITION, (WORD)pos), (LPARAM)self);
            parent->SendMessage(m, MAKEWPARAM(SB_ENDSCROLL, (WORD)pos), (LPARAM)self);
        }
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button steps, and only with a window to tell.
        if (e->button() != Qt::LeftButton || !Wnd())
            return;
        // The upper half, or the right half when horizontal, is the +1 button.
        bool first =
            Horizontal() ? e->position().x() >= width() / 2.0 : e->position().y() < height() / 2.0;
        pressed = first ? 1 : -1;
        update();
        Step(pressed);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // The pressed look goes on release; the step was taken on the press.
        pressed = 0;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        CDC dc;
        dc.AttachPainter(&painter);
        CRect a, b;
        if (Horizontal()) {
            a = CRect(0, 0, width() / 2, height());
            b = CRect(width() / 2, 0, width(), height());
            // The classic arrow frames are drawn, the pressed half with DFCS_PUSHED.
            dc.DrawFrameControl(a, DFC_SCROLL, DFCS_SCROLLLEFT | (pressed < 0 ? DFCS_PUSHED : 0));
            dc.DrawFrameControl(b, DFC_SCROLL, DFCS_SCROLLRIGHT | (pressed > 0 ? DFCS_PUSHED : 0));
        } else {
            a = CRect(0, 0, width(), height() / 2);
            b = CRect(0, height() / 2, width(), height());
            dc.DrawFrameControl(a, DFC_SCROLL, DFCS_SCROLLUP | (pressed > 0 ? DFCS_PUSHED : 0));
            dc.DrawFrameControl(b, DFC_SCROLL, DFCS_SCROLLDOWN | (pressed < 0 ? DFCS_PUSHED : 0));
        }
    }
};

class SpinAdapter : public ControlAdapter {
public:
    // Links the widget back to this adapter, so the widget can reach its window.
    SpinAdapter(CWnd* w, SpinWidget* s) : ControlAdapter(w), spin(s) { s->owner = this; }
    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        handled = true;
        switch (msg) {
        case UDM_SETRANGE32:
            // A new range clamps the position into it again and updates the buddy.
            spin->lower = (int)wp;
            spin->upper = (int)lp;
            spin->SetPos(spin->pos);
            return 0;
        case UDM_GETRANGE32:
            if (wp)
                *reinterpret_cast<int*>(wp) = spin->lower;
            if (lp)
                *reinterpret_cast<int*>(lp) = spin->upper;
            return 0;
        case UDM_SETPOS32: {
            // Answers the position before, clamped as it was.
            int old = spin->pos;
            spin->SetPos((int)lp);
            return old;
        }
        case UDM_GETPOS32:
            return spin->pos;
        case UDM_SETBUDDY: {
            HWND old = spin->buddy;
            // The buddy is only stored; its text changes at the next position set.
            spin->buddy = (HWND)wp;
            return (LRESULT)old;
        }
        case UDM_GETBUDDY:
            return (LRESULT)spin->buddy;
        default:
            handled = false;
            return 0;
        }
    }
    SpinWidget* spin;
};

// ---- Progress ----

class ProgressAdapter : public ControlAdapter {
public:
    ProgressAdapter(CWnd* w, QProgressBar* b) : ControlAdapter(w), bar(b) {}
    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        handled = true;
        // The position is read before any change, so the set messages can answer it.
        int old = bar->value();
        // Every position set is clamped into the range.
        auto set = [&](int v) { bar->setValue(std::clamp(v, bar->minimum(), bar->maximum())); };
        switch (msg) {
        case PBM_SETRANGE: {
            // Answers the old range packed into 16-bit halves.
            LRESULT prev = MAKELONG(bar->minimum(), bar->maximum());
            // The limits come as signed 16-bit halves of lParam.
            bar->setRange((short)LOWORD(lp), (short)HIWORD(lp));
            return prev;
        }
        case PBM_SETRANGE32: {
            LRESULT prev = MAKELONG(bar->minimum(), bar->maximum());
            bar->setRange((int)wp, (int)lp);
            return prev;
        }
        case 0x0407: /* PBM_GETRANGE */ {
            // When lParam is given it gets the minimum and the maximum as two ints.
            if (lp) {
                reinterpret_cast<int*>(lp)[0] = bar->minimum();
                reinterpret_cast<int*>(lp)[1] = bar->maximum();
            }
            // wParam TRUE answers the minimum, FALSE the maximum.
            return wp ? bar->minimum() : bar->maximum();
        }
        case PBM_SETPOS:
            set((int)wp);
            return old;
        case PBM_DELTAPOS:
            set(old + (int)wp);
            return old;
        case PBM_SETSTEP:
            // Answers the step before.
            return std::exchange(step, (int)wp);
        case PBM_STEPIT: {
            // Stepping past the end starts again from the beginning.
            int next = old + step;
            if (next > bar->maximum())
                next = bar->minimum() + (next - bar->maximum()) % std::max(1, step);
            set(next);
            return old;
        }
        case PBM_GETPOS:
            return old;
        default:
            handled = false;
            return 0;
        }
    }
    QProgressBar* bar;
    // The classic control's default step.
    int step = 10;
};

} // namespace

// ---- Colours chosen by the parent ----

namespace {

// Chooses the WM_CTLCOLOR message by uppercased class name and sets `asked` to the window that
// answers it, the parent unless said otherwise; any other class answers 0 and is not coloured.
UINT CtlColorMessage(CWnd* wnd, QWidget* w, CWnd*& asked) {
    CString cls = wnd->m_p->className;
    cls.MakeUpper();
    DWORD style = wnd->m_p->style;
    asked = wnd->GetParent();
    if (cls == "STATIC")
        return WM_CTLCOLORSTATIC;
    if (cls == "EDIT")
        // A read-only or disabled edit is coloured as a static.
        return (style & ES_READONLY) || !w->isEnabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    if (cls == "LISTBOX")
        return WM_CTLCOLORLISTBOX;
    if (cls == "COMBOLBOX") {
        // A combo box's list asks the combo box.
        auto* list = dynamic_cast<ComboListAdapter*>(wnd->m_p->adapter.get());
        // A list without a ComboListAdapter has no combo to ask, so `asked` is null and nothing is
        // coloured.
        asked = list ? list->combo->Wnd() : nullptr;
        return WM_CTLCOLORLISTBOX;
    }
    if (cls == "SCROLLBAR")
        return WM_CTLCOLORSCROLLBAR;
    if (cls == "BUTTON") {
        UINT kind = style & BS_TYPEMASK;
        // Push buttons ask with WM_CTLCOLORBTN; check boxes, radios and group boxes as statics.
        bool push = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW;
        return push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    }
    if (cls == "#32770") {
        // A dialog asks itself for its background.
        asked = wnd;
        return WM_CTLCOLORDLG;
    }
    // Other classes have no colour message.
    return 0;
}

} // namespace

void AfxApplyCtlColor(CWnd* wnd) {
    // A window without a widget has nothing to colour.
    QWidget* w = wnd->GetWidget();
    if (!w)
        return;
    CWnd* asked = nullptr;
    UINT msg = CtlColorMessage(wnd, w, asked);
    if (!msg || !asked)
        return;
    // The start is always the widget's own palette, saved before any answer changed it, so one
    // answer never builds on another.
    QPalette own = wnd->m_p->ownPalette ? *wnd->m_p->ownPalette : w->palette();
    // A one-pixel image gives the handler a device context whose text and background colours start
    // as the palette's; the handler may change them.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&scratch);
    QColor t = own.color(QPalette::WindowText), b = own.color(QPalette::Window);
    dc.SetTextColor(RGB(t.red(), t.green(), t.blue()));
    dc.SetBkColor(RGB(b.red(), b.green(), b.blue()));
    HWND self = wnd->m_hWnd;
    // The brush is the answer; a null brush means nobody chose.
    auto brush = (HBRUSH)asked->SendMessage(msg, (WPARAM)dc.GetSafeHdc(), (LPARAM)self);
    // The answer may have gone with the window, or handed it to another object (subclassing).
    wnd = CWnd::FromHandlePermanent(self);
    if (!wnd || wnd->GetWidget() != w)
        return;
    // The window's private data is taken only after the check, from the window as it is now.
    WndPrivate& p = *wnd->m_p;
    if (!brush) {
        // Nobody chose: the widget's own colours come back.
        if (p.ownPalette) {
            w->setPalette(*p.ownPalette);
            w->setAutoFillBackground(p.ownAutoFill);
            p.ownPalette.reset();
        }
        return;
    }
    // The widget's own palette and fill are saved once, the first time an answer changes them.
    if (!p.ownPalette) {
        p.ownPalette = w->palette();
        p.ownAutoFill = w->autoFillBackground();
    }
    QPalette pal = own;
    // The text colour is read back after the send, so a SetTextColor in the handler takes effect.
    QColor text = AfxQColor(dc.GetTextColor());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, text);
    LOGBRUSH lb{};
    CGdiObject* o = CGdiObject::FromHandle(brush);
    // The brush's kind is read through its GDI object; an unknown handle counts as unknown.
    bool known = o && o->GetObject(sizeof lb, &lb);
    bool fill = p.ownAutoFill;
    // A solid brush colours the window, base and button roles and turns filling on.
    if (known && lb.lbStyle == BS_SOLID) {
        QColor c = AfxQColor(lb.lbColor);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, c);
        fill = true;
    } else if (known && lb.lbStyle == BS_NULL) {
        // A hollow brush lets the parent show through.
        pal.setColor(QPalette::Base, Qt::transparent);
        fill = false;
    }
    // The palette and the fill are set only when they change, so a repeated answer does not
    // repaint the widget.
    if (pal != w->palette())
        w->setPalette(pal);
    if (fill != w->autoFillBackground())
        w->setAutoFillBackground(fill);
}

QWidget* AfxCreateControlWidget(CWnd* pWnd, const CREATESTRUCT& cs, QWidget* parent) {
    // Only a child window with a class name gets a control widget; null otherwise, as for any
    // class not named below.
    if (!cs.lpszClass || !(cs.style & WS_CHILD))
        return nullptr;
    CString cls(cs.lpszClass);
    // Class names are compared uppercased, so "Edit" and "EDIT" are the same.
    cls.MakeUpper();
    DWORD style = (DWORD)cs.style;
    WndPrivate& p = *pWnd->m_p;
    if (cls == "STATIC") {
        auto* label = new QLabel(parent);
        // A static shows its text as it is: data in it never becomes markup or a link.
        label->setTextFormat(Qt::PlainText);
        DWORD kind = style & SS_TYPEMASK;
        // SS_CENTER and SS_RIGHT align horizontally; SS_CENTERIMAGE centres vertically, otherwise
        // the text sits at the top.
        label->setAlignment((kind == SS_CENTER  ? Qt::AlignHCenter
                             : kind == SS_RIGHT ? Qt::AlignRight
                                                : Qt::AlignLeft) |
                            ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        // Only the text kinds up to SS_RIGHT wrap their words.
        label->setWordWrap(kind <= SS_RIGHT);
        if (kind == SS_ETCHEDHORZ)
            label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        // SS_SUNKEN replaces an etched line's frame, as it is set after it.
        if (style & SS_SUNKEN)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (kind == SS_BLACKRECT) {
            label->setAutoFillBackground(true);
            // A black rectangle fills itself black.
            label->setStyleSheet(QStringLiteral("background: black"));
        }
        p.adapter = std::make_unique<StaticAdapter>(pWnd, label);
        return label;
    }
    if (cls == "BUTTON") {
        UINT kind = style & BS_TYPEMASK;
        QAbstractButton* button = nullptr;
        QGroupBox* group = nullptr;
        QWidget* w = nullptr;
        if (kind == BS_GROUPBOX) {
            group = new QGroupBox(parent);
            // A group box lets the mouse through to the controls it surrounds.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            w = group;
        } else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
                   kind == BS_AUTO3STATE) {
            auto* cb = new QCheckBox(parent);
            // Only the three-state kinds get Qt's third state.
            cb->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
            w = button = cb;
        } else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
            auto* rb = new QRadioButton(parent);
            // Qt's exclusivity is off: the group rules of Clicked, or the parent for manual
            // radios, decide which is checked.
            rb->setAutoExclusive(false);
            w = button = rb;
        } else {
            auto* pb = new QPushButton(parent);
            pb->setDefault(kind == BS_DEFPUSHBUTTON);
            // Only BS_DEFPUSHBUTTON is a default button; Qt does not make a focused button
            // default.
            pb->setAutoDefault(false);
            w = button = pb;
        }
        auto adapter = std::make_unique<ButtonAdapter>(pWnd, button, group);
        ButtonAdapter* a = adapter.get();
        if (button) {
            // Qt's own toggling is replaced by the click rules of the adapter.
            QObject::connect(button, &QAbstractButton::pressed, [a] { a->before = a->Check(); });
            QObject::connect(button, &QAbstractButton::clicked, [a] { a->Clicked(); });
        }
        p.adapter = std::move(adapter);
        return w;
    }
    if (cls == "EDIT") {
        QmLineEdit* line = nullptr;
        QPlainTextEdit* multi = nullptr;
        QWidget* w = nullptr;
        if (style & ES_MULTILINE) {
            multi = new QPlainTextEdit(parent);
            multi->setReadOnly(style & ES_READONLY);
            // Lines do not wrap when either horizontal scrolling style is set; each scroll bar
            // shows only with its style.
            multi->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL))
                                       ? QPlainTextEdit::NoWrap
                                       : QPlainTextEdit::WidgetWidth);
            multi->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
            multi->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
            // Tab moves the focus rather than going into the text.
            multi->setTabChangesFocus(true);
            w = multi;
        } else {
            line = new QmLineEdit(parent);
            line->setReadOnly(style & ES_READONLY);
            if (style & ES_PASSWORD)
                line->setEchoMode(QLineEdit::Password);
            line->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter
                               : (style & ES_RIGHT) ? Qt::AlignRight
                                                    : Qt::AlignLeft);
            // The edit has no frame unless it has a client edge or a border.
            if (!(cs.dwExStyle & WS_EX_CLIENTEDGE) && !(style & WS_BORDER))
                line->setFrame(false);
            w = line;
        }
        auto adapter = std::make_unique<EditAdapter>(pWnd, line, multi);
        EditAdapter* a = adapter.get();
        if (line) {
            // textEdited comes only from the user, so only the user's changes are weighed;
            // textChanged comes for every change, so the parent hears EN_UPDATE and EN_CHANGE for
            // code's changes too.
            QObject::connect(line, &QLineEdit::textEdited, [a](const QString&) { a->Edited(); });
            QObject::connect(line, &QLineEdit::textChanged, [a](const QString&) {
                Notify(a->wnd, EN_UPDATE);
                Notify(a->wnd, EN_CHANGE);
            });
        } else {
            // What the program puts in is its own; anything else the user brought in (typed,
            // pasted, dropped, with the focus or without), and only that span is looked at.
            QObject::connect(multi->document(), &QTextDocument::contentsChange,
                             [a](int position, int removed, int added) {
                                 // Each change of the document is merged into the span Edited
                                 // looks at.
                                 a->NoteChange(position, removed, added);
                             });
            QObject::connect(multi, &QPlainTextEdit::textChanged, [a] {
                // A change made while byProgram is set is the program's; either way the parent
                // then hears EN_UPDATE and EN_CHANGE.
                if (a->byProgram)
                    a->ProgramChanged();
                else
                    a->Edited();
                Notify(a->wnd, EN_UPDATE);
                Notify(a->wnd, EN_CHANGE);
            });
        }
        p.adapter = std::move(adapter);
        return w;
    }
    if (cls == "COMBOBOX") {
        auto* combo = new QmComboBox(parent);
        // The low two bits give the combo's kind; the drop-down list kind has no edit.
        UINT kind = style & 0x3;
        if (kind == CBS_DROPDOWN || kind == CBS_SIMPLE) {
            // The edit part is the program's one-line edit, which shapes what comes in; it takes
            // the place of the one Qt makes (and deletes) once Qt has set the box up for editing.
            combo->setEditable(true);
            auto* edit = new QmLineEdit(combo);
            // The new edit takes the combo's palette, so it looks like the rest of the box.
            edit->setPalette(combo->palette());
            combo->setLineEdit(edit);
        }
        // Enter never adds the typed text as a row.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The system's combo box completes nothing by itself; programs do it where they want it.
        if (combo->isEditable())
            combo->setCompleter(nullptr);
        // Up to 30 rows show before the list scrolls.
        combo->setMaxVisibleItems(30);
        auto adapter = std::make_unique<ComboAdapter>(pWnd, combo);
        ComboAdapter* a = adapter.get();
        combo->owner = a;
        // activated comes only from the user's choice, so CBN_SELCHANGE then CBN_SELENDOK follow
        // the user and never a selection by code.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), [a](int) {
            Notify(a->wnd, CBN_SELCHANGE);
            Notify(a->wnd, CBN_SELENDOK);
        });
        if (QLineEdit* e = combo->lineEdit()) {
            QObject::connect(e, &QLineEdit::textEdited, [a](const QString&) {
                // The edit part keeps its own rules (its limit, digits only, as its style says);
                // a change it refuses is no change of the combo box's text.
                EditAdapter* edit = a->EditPart();
                // A change the edit refused sends the combo's parent nothing.
                if (edit && !edit->Edited())
                    return;
                // The parent may destroy the combo on CBN_EDITUPDATE or CBN_EDITCHANGE, so the
                // handle is checked after each before going on.
                HWND self = a->wnd->m_hWnd;
                Notify(a->wnd, CBN_EDITUPDATE);
                if (!IsWindow(self))
                    return;
                Notify(a->wnd, CBN_EDITCHANGE);
                if (IsWindow(self))
                    a->EditChangedWhileDropped();
            });
        }
        if (style & CBS_OWNERDRAWFIXED) {
            // The owner-drawn flag makes paintEvent and the delegate ask the parent to draw.
            combo->ownerDrawn = true;
            combo->setItemDelegate(new ComboDrawDelegate(combo));
        }
        p.adapter = std::move(adapter);
        return combo;
    }
    if (cls == "LISTBOX") {
        auto* list = new QListWidget(parent);
        // LBS_EXTENDEDSEL wins over LBS_MULTIPLESEL when both are set.
        list->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                               : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                           : QAbstractItemView::SingleSelection);
        // Rows share one height, which the fixed owner-drawn list and LB_SETITEMHEIGHT rely on.
        list->setUniformItemSizes(true);
        auto adapter = std::make_unique<ListAdapter>(pWnd, list);
        ListAdapter* a = adapter.get();
        // The default row height is the font's height plus 2.
        a->itemHeight = QFontMetrics(list->font()).height() + 2;
        if (style & LBS_OWNERDRAWFIXED) {
            list->setItemDelegate(new OwnerDrawDelegate(a, list));
            // The parent fixes the row height once, when the list box is made.
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, (UINT)(UINT_PTR)cs.hMenu, 0,
                                  0,           (UINT)a->itemHeight,      0};
            a->pendingMeasure = mis;
        }
        QObject::connect(list, &QListWidget::itemSelectionChanged, [a] {
            // Selection changes reach the parent only with LBS_NOTIFY, and never while code
            // changes the rows.
            if (!a->quiet && (a->wnd->GetStyle() & LBS_NOTIFY))
                Notify(a->wnd, LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [a](QListWidgetItem*) {
            if (a->wnd->GetStyle() & LBS_NOTIFY)
                Notify(a->wnd, LBN_DBLCLK);
        });
        p.adapter = std::move(adapter);
        return list;
    }
    if (cls == "SCROLLBAR") {
        auto* bar = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        // The bar has no range until the program sets one.
        bar->setRange(0, 0);
        auto adapter = std::make_unique<ScrollAdapter>(pWnd, bar);
        ScrollAdapter* a = adapter.get();
        QObject::connect(bar, &QAbstractSlider::actionTriggered,
                         [a](int action) { a->Action(action); });
        // Releasing the thumb tells the parent where it was let go.
        QObject::connect(bar, &QAbstractSlider::sliderReleased,
                         [a] { a->Send(SB_THUMBPOSITION, a->bar->sliderPosition()); });
        p.adapter = std::move(adapter);
        return bar;
    }
    if (cls == "MSCTLS_UPDOWN32") {
        auto* spin = new SpinWidget(parent);
        p.adapter = std::make_unique<SpinAdapter>(pWnd, spin);
        return spin;
    }
    if (cls == "MSCTLS_PROGRESS32") {
        auto* bar = new QProgressBar(parent);
        // A progress bar starts at 0 to 100 at position 0, without Qt's percentage text.
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        p.adapter = std::make_unique<ProgressAdapter>(pWnd, bar);
        return bar;
    }
    return nullptr;
}

// ---- The classes' members -------------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    // Each Create makes a window of a class AfxCreateControlWidget knows.
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    // wParam 0 is IMAGE_BITMAP, so STM_SETIMAGE takes its bitmap path; the answer is the bitmap
    // before.
    return (HBITMAP)SendMessage(STM_SETIMAGE, 0, (LPARAM)hBitmap);
}
HICON CStatic::SetIcon(HICON hIcon) {
    return (HICON)SendMessage(STM_SETICON, (WPARAM)hIcon);
}

HICON CStatic::GetIcon() const {
    // The const members cast away const because SendMessage is not const.
    return (HICON) const_cast<CStatic*>(this)->SendMessage(STM_GETICON);
}

HBITMAP CStatic::GetBitmap() const {
    // Asks STM_GETIMAGE, which answers the bitmap last set.
    return (HBITMAP) const_cast<CStatic*>(this)->SendMessage(0x0173);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const {
    return (int)const_cast<CButton*>(this)->SendMessage(BM_GETCHECK);
}
void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, (WPARAM)nCheck);
}
UINT CButton::GetState() const {
    return (UINT) const_cast<CButton*>(this)->SendMessage(BM_GETSTATE);
}
void CButton::SetState(BOOL bHighlight) {
    SendMessage(BM_SETSTATE, bHighlight);
}
UINT CButton::GetButtonStyle() const {
    // The low byte of the style kept in the window's private data; 0 without a window.
    return m_hWnd ? (m_p->style & 0xFF) : 0;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    // The style goes through BM_SETSTYLE, so only a change between the push kinds is taken.
    SendMessage(BM_SETSTYLE, nStyle, bRedraw);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CEdit::GetSel(int& s, int& e) const {
    DWORD a = 0, b = 0;
    // The pointers get the full byte positions, without the 16-bit cap of the packed answer.
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    s = (int)a, e = (int)b;
}
DWORD CEdit::GetSel() const {
    // The packed answer: start in the low word, end in the high, each capped at 0xFFFF.
    return (DWORD) const_cast<CEdit*>(this)->SendMessage(EM_GETSEL);
}
void CEdit::SetSel(int s, int e, BOOL) {
    // Positions are GBK bytes, as the edit counts them.
    SendMessage(EM_SETSEL, (WPARAM)s, (LPARAM)e);
}
void CEdit::ReplaceSel(LPCTSTR t, BOOL bCanUndo) {
    // The undo flag goes as wParam and the text as lParam.
    SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)t);
}
void CEdit::LimitText(int n) {
    // 0 removes the limit.
    SendMessage(EM_LIMITTEXT, (WPARAM)n);
}
UINT CEdit::GetLimitText() const {
    return (UINT) const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT);
}
BOOL CEdit::SetReadOnly(BOOL b) {
    return (BOOL)SendMessage(EM_SETREADONLY, b);
}
void CEdit::SetPasswordChar(TCHAR ch) {
    // The character goes through BYTE, so any non-zero one turns on masking.
    SendMessage(EM_SETPASSWORDCHAR, (BYTE)ch);
}
BOOL CEdit::GetModify() const {
    return (BOOL) const_cast<CEdit*>(this)->SendMessage(EM_GETMODIFY);
}
void CEdit::SetModify(BOOL b) {
    SendMessage(EM_SETMODIFY, b);
}
int CEdit::GetLineCount() const {
    return (int)const_cast<CEdit*>(this)->SendMessage(EM_GETLINECOUNT);
}
BOOL CEdit::CanUndo() const {
    return (BOOL) const_cast<CEdit*>(this)->SendMessage(EM_CANUNDO);
}
BOOL CEdit::Undo() {
    return (BOOL)SendMessage(EM_UNDO);
}
void CEdit::Clear() {
    // Replacing the selection with nothing deletes it, as code's change.
    ReplaceSel("");
}
void CEdit::Copy() {
    if (auto* a = dynamic_cast<EditAdapter*>(m_p->adapter.get()))
        a->line ? a->line->copy() : a->multi->copy();
}
void CEdit::Cut() {
    if (auto* a = dynamic_cast<EditAdapter*>(m_p->adapter.get()))
        a->line ? a->line->cut() : a->multi->cut();
}
void CEdit::Paste() {
    // A one-line edit pastes through PasteShaped, so its rules apply; a multi-line edit uses Qt's
    // paste, which Edited then weighs through the text-changed signal.
    if (auto* a = dynamic_cast<EditAdapter*>(m_p->adapter.get()))
        a->line ? a->line->PasteShaped() : a->multi->paste();
}

// The text of a row of a list or combo box, through its length and copy messages.
static int ItemText(CWnd* w, UINT lenMsg, UINT getMsg, int i, CString& r) {
    // The length is asked first to size the buffer; a negative length empties the text and answers
    // -1.
    int n = (int)w->SendMessage(lenMsg, (WPARAM)i);
    if (n < 0) {
        r.Empty();
        return -1;
    }
    std::string buf((size_t)n + 1, '\0');
    w->SendMessage(getMsg, (WPARAM)i, (LPARAM)buf.data());
    // The text is built from exactly the length reported.
    r = CString(buf.data(), n);
    return n;
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
// Lets the const members send messages, as SendMessage is not const.
#define SELF const_cast<std::remove_const_t<std::remove_pointer_t<decltype(this)>>*>(this)
int CComboBox::GetCount() const {
    return (int)SELF->SendMessage(CB_GETCOUNT);
}
int CComboBox::GetCurSel() const {
    return (int)SELF->SendMessage(CB_GETCURSEL);
}
int CComboBox::SetCurSel(int n) {
    // Goes through Select, so the list's window procedure has the last word.
    return (int)SendMessage(CB_SETCURSEL, (WPARAM)n);
}
int CComboBox::AddString(LPCTSTR s) {
    // Sorted when the box has CBS_SORT; the answer is the row the text went to.
    return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)s);
}
int CComboBox::InsertString(int i, LPCTSTR s) {
    return (int)SendMessage(CB_INSERTSTRING, (WPARAM)i, (LPARAM)s);
}
int CComboBox::DeleteString(UINT i) {
    return (int)SendMessage(CB_DELETESTRING, i);
}
void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}
int CComboBox::GetLBText(int i, CString& r) const {
    // The text of a row through CB_GETLBTEXTLEN and CB_GETLBTEXT; -1 for a row out of range.
    return ItemText(SELF, CB_GETLBTEXTLEN, CB_GETLBTEXT, i, r);
}
int CComboBox::GetLBTextLen(int i) const {
    return (int)SELF->SendMessage(CB_GETLBTEXTLEN, (WPARAM)i);
}
int CComboBox::FindString(int a, LPCTSTR s) const {
    return (int)SELF->SendMessage(CB_FINDSTRING, (WPARAM)a, (LPARAM)s);
}
int CComboBox::FindStringExact(int a, LPCTSTR s) const {
    return (int)SELF->SendMessage(CB_FINDSTRINGEXACT, (WPARAM)a, (LPARAM)s);
}
int CComboBox::SelectString(int a, LPCTSTR s) {
    return (int)SendMessage(CB_SELECTSTRING, (WPARAM)a, (LPARAM)s);
}
DWORD_PTR CComboBox::GetItemData(int i) const {
    return (DWORD_PTR)SELF->SendMessage(CB_GETITEMDATA, (WPARAM)i);
}
int CComboBox::SetItemData(int i, DWORD_PTR d) {
    return (int)SendMessage(CB_SETITEMDATA, (WPARAM)i, (LPARAM)d);
}
void CComboBox::ShowDropDown(BOOL b) {
    // Opening or closing tells the parent CBN_DROPDOWN or CBN_CLOSEUP.
    SendMessage(CB_SHOWDROPDOWN, b);
}
BOOL CComboBox::GetDroppedState() const {
    return (BOOL)SELF->SendMessage(CB_GETDROPPEDSTATE);
}
DWORD CComboBox::GetEditSel() const {
    return (DWORD)SELF->SendMessage(CB_GETEDITSEL);
}
BOOL CComboBox::SetEditSel(int s, int e) {
    // Both ends are packed into 16 bits each, so -1 becomes 0xFFFF and is read back as -1.
    return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(s, e));
}
BOOL CComboBox::LimitText(int n) {
    return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)n);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const {
    return (int)SELF->SendMessage(LB_GETCOUNT);
}
int CListBox::GetCurSel() const {
    return (int)SELF->SendMessage(LB_GETCURSEL);
}
int CListBox::SetCurSel(int n) {
    // A multiple-selection list answers LB_ERR; -1 clears the selection.
    return (int)SendMessage(LB_SETCURSEL, (WPARAM)n);
}
int CListBox::GetSel(int i) const {
    return (int)SELF->SendMessage(LB_GETSEL, (WPARAM)i);
}
int CListBox::SetSel(int i, BOOL b) {
    // LB_SETSEL takes the flag in wParam and the row in lParam, -1 for every row.
    return (int)SendMessage(LB_SETSEL, b, (LPARAM)i);
}
int CListBox::GetSelCount() const {
    return (int)SELF->SendMessage(LB_GETSELCOUNT);
}
int CListBox::GetSelItems(int n, LPINT rg) const {
    // rg must hold at least n ints.
    return (int)SELF->SendMessage(LB_GETSELITEMS, (WPARAM)n, (LPARAM)rg);
}
int CListBox::AddString(LPCTSTR s) {
    return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)s);
}
int CListBox::InsertString(int i, LPCTSTR s) {
    return (int)SendMessage(LB_INSERTSTRING, (WPARAM)i, (LPARAM)s);
}
int CListBox::DeleteString(UINT i) {
    return (int)SendMessage(LB_DELETESTRING, i);
}
void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetText(int i, CString& r) const {
    return ItemText(SELF, LB_GETTEXTLEN, LB_GETTEXT, i, r);
}
int CListBox::GetTextLen(int i) const {
    return (int)SELF->SendMessage(LB_GETTEXTLEN, (WPARAM)i);
}
int CListBox::FindString(int a, LPCTSTR s) const {
    return (int)SELF->SendMessage(LB_FINDSTRING, (WPARAM)a, (LPARAM)s);
}
int CListBox::FindStringExact(int a, LPCTSTR s) const {
    return (int)SELF->SendMessage(LB_FINDSTRINGEXACT, (WPARAM)a, (LPARAM)s);
}
int CListBox::SelectString(int a, LPCTSTR s) {
    return (int)SendMessage(LB_SELECTSTRING, (WPARAM)a, (LPARAM)s);
}
DWORD_PTR CListBox::GetItemData(int i) const {
    return (DWORD_PTR)SELF->SendMessage(LB_GETITEMDATA, (WPARAM)i);
}
int CListBox::SetItemData(int i, DWORD_PTR d) {
    return (int)SendMessage(LB_SETITEMDATA, (WPARAM)i, (LPARAM)d);
}
int CListBox::GetTopIndex() const {
    return (int)SELF->SendMessage(LB_GETTOPINDEX);
}
int CListBox::SetTopIndex(int i) {
    return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)i);
}
int CListBox::SetItemHeight(int i, UINT cy) {
    // The height goes in the low word; the row index is passed but one height serves every row.
    return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)i, MAKELPARAM(cy, 0));
}
int CListBox::GetItemHeight(int i) const {
    return (int)SELF->SendMessage(LB_GETITEMHEIGHT, (WPARAM)i);
}
int CListBox::GetItemRect(int i, LPRECT r) const {
    // The rectangle is in the list's own coordinates with exclusive right and bottom.
    return (int)SELF->SendMessage(LB_GETITEMRECT, (WPARAM)i, (LPARAM)r);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const {
    return (int)SELF->SendMessage(SBM_GETPOS);
}
int CScrollBar::SetScrollPos(int n, BOOL) {
    // The position is set without the parent hearing of it.
    return (int)SendMessage(SBM_SETPOS, (WPARAM)n);
}
void CScrollBar::GetScrollRange(LPINT a, LPINT b) const {
    SELF->SendMessage(SBM_GETRANGE, (WPARAM)a, (LPARAM)b);
}
void CScrollBar::SetScrollRange(int a, int b, BOOL) {
    // A range set this way has no page, so the maximum is the one given.
    SendMessage(SBM_SETRANGE, (WPARAM)a, (LPARAM)b);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    // SB_CTL addresses the scroll bar control itself.
    return CWnd::SetScrollInfo(SB_CTL, lpScrollInfo, bRedraw);
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
    return CWnd::GetScrollInfo(SB_CTL, lpScrollInfo, nMask);
}
CScrollBar* CScrollBar::FromHandleScroll(HWND hWnd) {
    // Null when the handle's window is not a CScrollBar.
    return dynamic_cast<CScrollBar*>(CWnd::FromHandle(hWnd));
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CSpinButtonCtrl::GetPos() const {
    return (int)SELF->SendMessage(UDM_GETPOS32);
}
int CSpinButtonCtrl::SetPos(int n) {
    // The position goes in lParam, as UDM_SETPOS32 takes it; the answer is the position before.
    return (int)SendMessage(UDM_SETPOS32, 0, (LPARAM)n);
}
void CSpinButtonCtrl::GetRange(int& a, int& b) const {
    SELF->SendMessage(UDM_GETRANGE32, (WPARAM)&a, (LPARAM)&b);
}
void CSpinButtonCtrl::SetRange(int a, int b) {
    // A range may run either way; the default runs from 100 down to 0.
    SendMessage(UDM_SETRANGE32, (WPARAM)a, (LPARAM)b);
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* w) {
    // A null window clears the buddy; the answer is the buddy before, as a CWnd.
    return CWnd::FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)(w ? w->m_hWnd : nullptr)));
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
    return CWnd::FromHandle((HWND)SELF->SendMessage(UDM_GETBUDDY));
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short a, short b) {
    // Both limits go as 16-bit halves of lParam.
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(a, b));
}
void CProgressCtrl::SetRange32(int a, int b) {
    SendMessage(PBM_SETRANGE32, (WPARAM)a, (LPARAM)b);
}
void CProgressCtrl::GetRange(int& a, int& b) const {
    int r[2] = {0, 0};
    // wParam TRUE, but only the two ints of the array are read.
    SELF->SendMessage(0x0407, TRUE, (LPARAM)r);
    a = r[0], b = r[1];
}
int CProgressCtrl::GetPos() const {
    return (int)SELF->SendMessage(PBM_GETPOS);
}
int CProgressCtrl::SetPos(int n) {
    return (int)SendMessage(PBM_SETPOS, (WPARAM)n);
}
int CProgressCtrl::OffsetPos(int n) {
    // Moves by the offset from the current position, clamped into the range.
    return (int)SendMessage(PBM_DELTAPOS, (WPARAM)n);
}
int CProgressCtrl::SetStep(int n) {
    return (int)SendMessage(PBM_SETSTEP, (WPARAM)n);
}
int CProgressCtrl::StepIt() {
    // Steps by the step set, starting again from the beginning past the end; answers the position
    // before.
    return (int)SendMessage(PBM_STEPIT);
}
