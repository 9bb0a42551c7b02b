#include "platform/gui/DateTimeCtrl.h"

#include "platform/gui/WndPrivate.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

static const bool s_registered =
    (AfxRegisterControlClass<CDateTimeCtrl>("SysDateTimePick32"), true);

namespace {

QDateTime FromSystemTime(const SYSTEMTIME& st) {
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                     QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

SYSTEMTIME ToSystemTime(const QDateTime& t) {
    SYSTEMTIME st{};
    st.wYear = (WORD)t.date().year();
    st.wMonth = (WORD)t.date().month();
    st.wDay = (WORD)t.date().day();
    st.wDayOfWeek = (WORD)(t.date().dayOfWeek() % 7);
    st.wHour = (WORD)t.time().hour();
    st.wMinute = (WORD)t.time().minute();
    st.wSecond = (WORD)t.time().second();
    st.wMilliseconds = (WORD)t.time().msec();
    return st;
}

// Appends literal text in the editor's quoting.
void AppendLiteral(QString& out, const QString& text) {
    if (text.isEmpty())
        return;
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    out += QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

QString AfxPickerFormatToQt(const QString& f, QString* pLiteral) {
    QString out, literal, allText;
    bool anyField = false;
    bool twelveHour = false;
    int i = 0, n = (int)f.size();
    auto flush = [&] {
        allText += literal;
        AppendLiteral(out, literal);
        literal.clear();
    };
    while (i < n) {
        QChar c = f[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text; two quotes stand for one.
            ++i;
            while (i < n) {
                if (f[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && f[i + 1] == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += f[i++];
            }
            continue;
        }
        int run = 1;
        while (i + run < n && f[i + run] == c)
            ++run;
        QString field;
        switch (c.unicode()) {
        case 'd':
            field = QString(std::min(run, 4), QLatin1Char('d'));
            break;
        case 'M':
            field = QString(std::min(run, 4), QLatin1Char('M'));
            break;
        case 'y':
            field = run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            break;
        case 'h':
            field = QString(std::min(run, 2), QLatin1Char('h'));
            twelveHour = true;
            break;
        case 'H':
            field = QString(std::min(run, 2), QLatin1Char('H'));
            break;
        case 'm':
            field = QString(std::min(run, 2), QLatin1Char('m'));
            break;
        case 's':
            field = QString(std::min(run, 2), QLatin1Char('s'));
            break;
        case 't':
            field = run >= 2 ? QStringLiteral("AP") : QStringLiteral("A");
            break;
        default:
            literal += QString(run, c);
            i += run;
            continue;
        }
        flush();
        out += field;
        anyField = true;
        i += run;
    }
    flush();
    // Twelve-hour fields need the half-day marker in the editor's notation to count as such.
    if (twelveHour && !out.contains(QLatin1String("AP")) && !out.contains(QLatin1Char('A')))
        out.replace(QLatin1Char('h'), QLatin1Char('H'));
    if (pLiteral)
        *pLiteral = anyField ? QString() : allText;
    return out;
}

struct DateTimeCtrlState {
    CDateTimeCtrl* self;
    QDateTimeEdit* editor = nullptr;
    // A format of fixed text only ("不详"): the editor cannot show one, a label over its text
    // part does; the drop-down stays usable.
    QLabel* fixedText = nullptr;
    // DTS_SHOWNONE: the box at the left; unticked means "no date".
    QCheckBox* check = nullptr;
    bool none = false;
    bool quiet = false;
    // The user started typing digits over the fixed text: its fields are shown for that, and
    // until the digits made a value in every field the date shown is not the user's (the fields
    // not typed yet show the date held unseen): no change is told, and the fixed text comes back
    // when the focus leaves. typedSections gathers the fields that took a digit, and
    // unfinishedSections those of them whose digits made no value ("19" for a year: the field shows
    // it while the editor keeps the year it had, and puts that back when the field is left);
    // heldDate is the date held when the typing began.
    //
    // A date shown is held the same way once a digit typed into one of its fields made the
    // editor move another (2001 typed over the year of 2000-2-29 gives 2001-2-28): the day moved
    // is none the user typed, so nothing is told until every field has been typed, and the date
    // shown before comes back when the focus leaves, what was typed being told as over a text.
    // overText tells the two apart.
    bool typingOverText = false;
    bool overText = false;
    int typedSections = 0;
    int unfinishedSections = 0;
    QString yearTyped; // the digits typed into the year field, as typed
    QDateTime heldDate;
    // The field the last key, a digit, was typed into (0 after any other key or a click), and
    // the date the editor held before that key.
    int digitSection = 0;
    QDateTime beforeDigit;
    std::unique_ptr<CEdit> userEdit;
    // The editor's key filter; it reads this state, so it goes when the state goes (the editor
    // may live on a little longer).
    QPointer<QObject> guard;
    // The range the control holds a time in. A format without date fields shows only the time,
    // yet the control still holds a whole date and time in this range; the editor itself pins
    // its range to the day it holds in that case, so the range is kept here.
    QDateTime rangeFrom, rangeTo;
    explicit DateTimeCtrlState(CDateTimeCtrl* s) : self(s) {}
    ~DateTimeCtrlState() { delete guard.data(); }
    void SetDisplayFormat(const QString& format) {
        editor->setDisplayFormat(format);
        editor->setDateTimeRange(rangeFrom, rangeTo);
    }

    QString StyleFormat() const {
        DWORD st = self->m_hWnd ? self->GetStyle() : 0;
        if ((st & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            return QStringLiteral("H:mm:ss");
        if (st & DTS_LONGDATEFORMAT)
            return QString::fromUtf8(u8"yyyy'年'M'月'd'日'");
        return QStringLiteral("yyyy-M-d");
    }
    // Shows the "no date" state: the box ticked or not, the text greyed while there is no date.
    void ShowNone() {
        if (!check)
            return;
        quiet = true;
        check->setChecked(!none);
        quiet = false;
        if (QLineEdit* line = editor->findChild<QLineEdit*>()) {
            QPalette pal = line->palette();
            pal.setColor(QPalette::Text,
                         editor->palette().color(none ? QPalette::Disabled : QPalette::Active,
                                                 QPalette::Text));
            line->setPalette(pal);
        }
        editor->update();
    }
    bool FixedTextShown() const { return fixedText && fixedText->isVisibleTo(editor); }
    // A digit typed over the fixed text: the fields come out from under it, the first one
    // selected to take the digit.
    void StartTypingOverText() {
        fixedText->hide();
        typingOverText = true;
        overText = true;
        typedSections = unfinishedSections = 0;
        yearTyped.clear();
        heldDate = editor->dateTime();
        editor->setCurrentSectionIndex(0);
        editor->setSelectedSection(editor->sectionAt(0));
    }
    // The digit just typed into a field of the date shown changed a field other than its own
    // (a day the new month or year lacks): the date shown before is held, as over a text.
    bool HoldDateMovedByDigit() {
        if (typingOverText || !digitSection || !beforeDigit.isValid())
            return false;
        const QDateTime now = editor->dateTime();
        bool moved = false;
        for (const auto& f : kFields)
            if ((editor->displayedSections() & f.section) && f.section != digitSection &&
                FieldValue(now, f.section) != FieldValue(beforeDigit, f.section))
                moved = true;
        if (!moved)
            return false;
        typingOverText = true;
        overText = false;
        typedSections = digitSection;
        unfinishedSections = 0;
        yearTyped.clear();
        heldDate = beforeDigit;
        return true;
    }
    // The fields of the date and time the editor shows, with the flags they are told by.
    static constexpr struct {
        QDateTimeEdit::Section section;
        DWORD flag;
    } kFields[] = {{QDateTimeEdit::YearSection, DTF_YEAR},
                   {QDateTimeEdit::MonthSection, DTF_MONTH},
                   {QDateTimeEdit::DaySection, DTF_DAY},
                   {QDateTimeEdit::HourSection, DTF_HOUR},
                   {QDateTimeEdit::MinuteSection, DTF_MINUTE}};
    static int FieldValue(const QDateTime& t, QDateTimeEdit::Section section) {
        switch (section) {
        case QDateTimeEdit::YearSection:
            return t.date().year();
        case QDateTimeEdit::MonthSection:
            return t.date().month();
        case QDateTimeEdit::DaySection:
            return t.date().day();
        case QDateTimeEdit::HourSection:
            return t.time().hour();
        default:
            return t.time().minute();
        }
    }
    // The field a digit has just gone into, judged by what it shows: a value the editor took,
    // or digits that make none yet. Judged as each digit lands, since leaving the field puts the
    // old value back in its place.
    void JudgeDigitSection() {
        if (!typingOverText || !digitSection)
            return;
        const auto section = static_cast<QDateTimeEdit::Section>(digitSection);
        bool number = false;
        const int shown = editor->sectionText(section).toInt(&number);
        if (number && shown == FieldValue(editor->dateTime(), section))
            unfinishedSections &= ~digitSection;
        else
            unfinishedSections |= digitSection;
    }
    // The fields typed into, split into those whose digits made the value the editor holds and
    // those whose digits made none.
    void TypedFields(DWORD& taken, DWORD& unfinished) const {
        taken = unfinished = 0;
        for (const auto& f : kFields)
            if (unfinishedSections & f.section)
                unfinished |= f.flag;
            else if (typedSections & f.section)
                taken |= f.flag;
    }
    bool TypedWhole() const {
        DWORD all = 0, taken = 0, unfinished = 0;
        for (const auto& f : kFields)
            if (editor->displayedSections() & f.section)
                all |= f.flag;
        TypedFields(taken, unfinished);
        return all && (taken & all) == all;
    }
    // The focus left while typing over the fixed text. A date typed whole is the user's even
    // when it is the one the control held (no change told it); anything less brings the text
    // back, and what was typed is told to the parent unless the user went on to the drop-down
    // calendar.
    void EndTypingOverText(bool toCalendar) {
        if (!typingOverText)
            return;
        if (TypedWhole()) {
            none = false;
            ShowNone();
            NotifyChange();
            return;
        }
        NMDATETIMETYPEDPART nm{};
        TypedFields(nm.dwFields, nm.dwUnfinished);
        nm.st = ToSystemTime(editor->dateTime());
        const QByteArray year = yearTyped.right(sizeof nm.szYearTyped - 1).toLatin1();
        std::memcpy(nm.szYearTyped, year.constData(), (size_t)year.size());
        typingOverText = false;
        quiet = true;
        editor->setDateTime(heldDate);
        quiet = false;
        if (fixedText && overText)
            fixedText->show();
        if (!toCalendar && (nm.dwFields || nm.dwUnfinished))
            AfxSendNotify(self, &nm.nmhdr, DTN_TYPEDPART);
    }
    void NotifyChange() {
        typingOverText = false;
        NMDATETIMECHANGE nm{};
        nm.dwFlags = none ? GDT_NONE : GDT_VALID;
        if (!none)
            nm.st = ToSystemTime(editor->dateTime());
        AfxSendNotify(self, &nm.nmhdr, DTN_DATETIMECHANGE);
    }
    void EndUserEdit(bool cancel) {
        if (!userEdit)
            return;
        CString text;
        userEdit->GetWindowText(text);
        AfxDestroyLater(userEdit.release());
        if (cancel)
            return;
        NMDATETIMESTRING nm{};
        nm.pszUserString = text.GetString();
        nm.st = ToSystemTime(editor->dateTime());
        nm.dwFlags = GDT_VALID;
        HWND hwnd = self->m_hWnd;
        AfxSendNotify(self, &nm.nmhdr, DTN_USERSTRING);
        if (!IsWindow(hwnd))
            return;
        // The parent's answer: a time, "no date", or nothing it understood.
        if (nm.dwFlags == GDT_VALID && FromSystemTime(nm.st).isValid()) {
            quiet = true;
            none = false;
            editor->setDateTime(FromSystemTime(nm.st));
            quiet = false;
            ShowNone();
            NotifyChange();
        } else if (nm.dwFlags == GDT_NONE && (self->GetStyle() & DTS_SHOWNONE)) {
            none = true;
            ShowNone();
            NotifyChange();
        }
    }
};

namespace {

// The keys and the mouse on the picker, before the editor has them.
//
// The arrows Left and Right go from field to field, each selected whole for the digits that
// follow, the way a picker's fields are typed (the editor's own arrows move the cursor through
// the text, where a digit typed next to a field's old digits is refused). A field filled by
// its digits hands the selection on to the next by itself: a Right pressed just after that
// stays in the field it reached, so "2001", Right, "03" fills the month as "20010328" does.
//
// While a format of fixed text only is shown the editor's fields are hidden under it: a format
// without fields has nothing to step, so stepping keys, other typed characters, wheel turns and
// clicks on the text are dropped instead of changing a date nobody saw (a Down on "不详", or a
// click on it, gave today's date a year back). A digit brings the fields out to be typed into;
// the drop-down calendar (Alt+Down) and F2 typing set a date too.
class PickerInputFilter : public QObject {
public:
    explicit PickerInputFilter(DateTimeCtrlState* state, QObject* parent)
        : QObject(parent), m_state(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        DateTimeCtrlState& d = *m_state;
        if (d.userEdit)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusOut) {
            // The drop-down calendar taking the focus ends the typing too, saying nothing of the
            // digits: a day picked there is told as the user's.
            d.digitSection = 0;
            d.EndTypingOverText(static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason);
            return QObject::eventFilter(watched, event);
        }
        if (d.FixedTextShown())
            return OverFixedText(watched, event);
        if (event->type() == QEvent::KeyPress && FieldKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::MouseButtonPress)
            d.digitSection = 0; // a click into another field puts an unfinished one back
        if (event->type() == QEvent::MouseButtonRelease && watched != d.editor) {
            // A click in a field selects it whole, ready for its digits.
            auto* line = qobject_cast<QLineEdit*>(watched);
            if (line && !line->hasSelectedText() &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                d.digitSection = 0;
                d.editor->setSelectedSection(d.editor->currentSection());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool Plain(const QKeyEvent* key) {
        return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    }
    static bool Digit(const QKeyEvent* key) {
        return !key->text().isEmpty() && key->text().at(0).isDigit();
    }
    // A key on the shown fields; true when it was handled here.
    bool FieldKey(QKeyEvent* key) {
        DateTimeCtrlState& d = *m_state;
        QDateTimeEdit* e = d.editor;
        const int typedIn = d.digitSection;
        d.digitSection = 0;
        if (Digit(key) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            d.digitSection = (int)e->currentSection();
            d.beforeDigit = e->dateTime();
            if (d.typingOverText)
                d.typedSections |= d.digitSection;
            if (d.typingOverText && d.digitSection == QDateTimeEdit::YearSection)
                d.yearTyped += key->text().left(1);
            return false;
        }
        if (!Plain(key) || (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right))
            return false;
        int index = e->currentSectionIndex();
        const bool right = key->key() == Qt::Key_Right;
        if (!(right && typedIn && (int)e->currentSection() != typedIn))
            index += right ? 1 : -1;
        index = std::clamp(index, 0, std::max(0, e->sectionCount() - 1));
        e->setCurrentSectionIndex(index);
        e->setSelectedSection(e->sectionAt(index));
        return true;
    }
    bool OverFixedText(QObject* watched, QEvent* event) {
        DateTimeCtrlState& d = *m_state;
        if (watched == d.fixedText) {
            // A click on the text only brings the focus; the editor beneath would take a press
            // that reaches it this way for a step of the date.
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                d.editor->setFocus(Qt::MouseFocusReason);
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
                return true;
            default:
                return QObject::eventFilter(watched, event);
            }
        }
        bool edit = event->type() == QEvent::Wheel;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (plain && Digit(key) && !d.editor->isReadOnly()) {
                d.StartTypingOverText();
                return FieldKey(key);
            }
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                edit = !(key->modifiers() & Qt::AltModifier); // Alt+Down opens the calendar
                break;
            default:
                edit = plain && !key->text().isEmpty() && key->text().at(0).isPrint();
            }
        }
        return edit || QObject::eventFilter(watched, event);
    }

    DateTimeCtrlState* m_state;
};

} // namespace

CDateTimeCtrl::CDateTimeCtrl() : m_dt(std::make_unique<DateTimeCtrlState>(this)) {}

CDateTimeCtrl::~CDateTimeCtrl() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysDateTimePick32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CDateTimeCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parent) {
    auto* e = new QDateTimeEdit(parent);
    e->setCalendarPopup(!(cs.style & DTS_UPDOWN));
    e->setDateTime(QDateTime::currentDateTime());
    m_dt->rangeFrom = e->minimumDateTime();
    m_dt->rangeTo = e->maximumDateTime();
    if (cs.style & DTS_RIGHTALIGN)
        e->setAlignment(Qt::AlignRight);
    m_dt->editor = e;
    return e;
}

void CDateTimeCtrl::OnWidgetCreated() {
    DateTimeCtrlState& d = *m_dt;
    d.SetDisplayFormat(d.StyleFormat());
    d.guard = new PickerInputFilter(&d, d.editor);
    d.editor->installEventFilter(d.guard);
    if (QLineEdit* line = d.editor->findChild<QLineEdit*>()) {
        line->installEventFilter(d.guard);
        // Each digit typed over the fixed text is judged as it lands: by the change of date it
        // makes, or by the text alone when it makes no date yet.
        QObject::connect(line, &QLineEdit::textChanged, d.editor,
                         [this] { m_dt->JudgeDigitSection(); });
    }
    QObject::connect(d.editor, &QDateTimeEdit::dateTimeChanged, d.editor, [this] {
        if (!m_dt->quiet && m_dt->HoldDateMovedByDigit()) {
            m_dt->JudgeDigitSection();
            return;
        }
        m_dt->JudgeDigitSection();
        if (m_dt->quiet)
            return;
        // Digits short of a whole date are not told; a date held under typed digits that the
        // user then steps by other means is the user's as shown.
        if (m_dt->typingOverText && !m_dt->TypedWhole() && (m_dt->overText || m_dt->digitSection))
            return;
        // A date the user changes is a date again.
        m_dt->none = false;
        m_dt->ShowNone();
        m_dt->NotifyChange();
    });
    if (GetStyle() & DTS_SHOWNONE) {
        d.check = new QCheckBox(d.editor);
        d.check->setFocusPolicy(Qt::NoFocus);
        QSize box = d.check->sizeHint();
        d.check->setGeometry(3, std::max(0, (d.editor->height() - box.height()) / 2), box.width(),
                             box.height());
        if (QLineEdit* line = d.editor->findChild<QLineEdit*>())
            line->setTextMargins(box.width() + 2, 0, 0, 0);
        d.check->show();
        // Ticking or clearing the box is the user's change of the time.
        QObject::connect(d.check, &QCheckBox::toggled, d.check, [this](bool on) {
            if (m_dt->quiet)
                return;
            m_dt->none = !on;
            m_dt->ShowNone();
            m_dt->NotifyChange();
        });
        d.ShowNone();
    }
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const {
    if (!pTimeDest || !m_dt->editor)
        return (DWORD)GDT_ERROR;
    if (m_dt->none)
        return GDT_NONE;
    *pTimeDest = ToSystemTime(m_dt->editor->dateTime());
    return GDT_VALID;
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
    SYSTEMTIME st{};
    DWORD r = GetTime(&st);
    if (r == GDT_VALID)
        timeDest = CTime(st);
    return r;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* p) {
    DateTimeCtrlState& d = *m_dt;
    if (!d.editor)
        return FALSE;
    if (!p) {
        if (!(GetStyle() & DTS_SHOWNONE))
            return FALSE;
        d.none = true;
        d.ShowNone();
        return TRUE;
    }
    QDateTime t = FromSystemTime(*p);
    if (!t.isValid() || t < d.rangeFrom || t > d.rangeTo)
        return FALSE;
    // The program's own change is not told back to it.
    d.quiet = true;
    d.none = false;
    d.editor->setDateTime(t);
    d.quiet = false;
    d.ShowNone();
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
    if (!pTimeNew)
        return SetTime((const SYSTEMTIME*)nullptr);
    SYSTEMTIME st{};
    return pTimeNew->GetAsSystemTime(st) && SetTime(&st);
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat) {
    DateTimeCtrlState& d = *m_dt;
    if (!d.editor)
        return FALSE;
    QDateTime keep = d.editor->dateTime();
    QString literal;
    QString format = pstrFormat ? AfxPickerFormatToQt(AfxToQt(pstrFormat), &literal) : QString();
    if (!pstrFormat || format.isEmpty())
        format = d.StyleFormat();
    if (!literal.isEmpty()) {
        if (!d.fixedText) {
            d.fixedText = new QLabel(d.editor);
            d.fixedText->setAutoFillBackground(true);
            d.fixedText->setBackgroundRole(QPalette::Base);
            d.fixedText->setIndent(2);
            if (d.guard)
                d.fixedText->installEventFilter(d.guard);
        }
        d.typingOverText = false;
        int button = d.editor->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The "no date" box stays visible beside the text.
        int left = d.check ? d.check->geometry().right() + 3 : 2;
        d.fixedText->setGeometry(left, 2, std::max(0, d.editor->width() - button - left - 2),
                                 std::max(0, d.editor->height() - 4));
        d.fixedText->setTextFormat(Qt::PlainText);
        d.fixedText->setText(literal);
        d.fixedText->show();
        return TRUE;
    }
    if (d.fixedText)
        d.fixedText->hide();
    // The same format again leaves the editor alone: setting it anew puts the cursor back in the
    // first field and forgets the digits typed so far, so a parent that sets the format at each
    // change told to it would break the typing of a date.
    if (format == d.editor->displayFormat())
        return TRUE;
    d.quiet = true;
    d.SetDisplayFormat(format);
    d.editor->setDateTime(keep);
    d.quiet = false;
    return TRUE;
}

CString CDateTimeCtrl::GetText() const {
    DateTimeCtrlState& d = *m_dt;
    if (d.FixedTextShown())
        return AfxFromQt(d.fixedText->text());
    return d.editor ? AfxFromQt(d.editor->text()) : CString();
}

DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
    if (!m_dt->editor)
        return 0;
    if (pMinRange)
        *pMinRange = ToSystemTime(m_dt->rangeFrom);
    if (pMaxRange)
        *pMaxRange = ToSystemTime(m_dt->rangeTo);
    return GDTR_MIN | GDTR_MAX;
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
    QDateTimeEdit* e = m_dt->editor;
    if (!e)
        return FALSE;
    m_dt->quiet = true;
    if (pMinRange)
        e->setMinimumDateTime(FromSystemTime(*pMinRange));
    else
        e->clearMinimumDateTime();
    m_dt->rangeFrom = e->minimumDateTime();
    if (pMaxRange)
        e->setMaximumDateTime(FromSystemTime(*pMaxRange));
    else
        e->clearMaximumDateTime();
    m_dt->rangeTo = e->maximumDateTime();
    m_dt->quiet = false;
    return TRUE;
}

BOOL CDateTimeCtrl::EditUserString() {
    DateTimeCtrlState& d = *m_dt;
    if (!(GetStyle() & DTS_APPCANPARSE) || d.userEdit)
        return FALSE;
    CRect r;
    GetClientRect(&r);
    auto e = std::make_unique<CEdit>();
    if (!e->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r, this, 1))
        return FALSE;
    e->SetFont(AfxControlFont(this));
    e->SetWindowText(GetText());
    e->SetSel(0, -1);
    d.userEdit = std::move(e);
    AfxWatchLabelEdit(
        d.userEdit.get(),
        [](void* s, bool cancel) { static_cast<DateTimeCtrlState*>(s)->EndUserEdit(cancel); }, &d);
    d.userEdit->SetFocus();
    return TRUE;
}

LRESULT CDateTimeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case DTM_GETSYSTEMTIME:
        return (LRESULT)(int)GetTime(reinterpret_cast<LPSYSTEMTIME>(lParam));
    case DTM_SETSYSTEMTIME:
        return SetTime(wParam == GDT_NONE ? nullptr : reinterpret_cast<SYSTEMTIME*>(lParam));
    case DTM_GETRANGE: {
        auto* two = reinterpret_cast<SYSTEMTIME*>(lParam);
        return two ? GetRange(&two[0], &two[1]) : 0;
    }
    case DTM_SETRANGE: {
        auto* two = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!two)
            return FALSE;
        return SetRange((wParam & GDTR_MIN) ? &two[0] : nullptr,
                        (wParam & GDTR_MAX) ? &two[1] : nullptr);
    }
    case DTM_SETFORMAT:
        return SetFormat(reinterpret_cast<LPCTSTR>(lParam));
    case WM_GETDLGCODE:
        // The arrows step the field and digits are typed into it, even in a dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (wParam == VK_F2 && EditUserString())
            return 0;
        return CWnd::DefWindowProc(message, wParam, lParam);
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
