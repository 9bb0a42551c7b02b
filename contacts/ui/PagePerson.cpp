/*
 * Edits a contact's personal data: text fields, sex, picture, several multi-value lists and a
 * birthday that may be solar or lunar and may lack its year. CDlgBirthday is a modal dialog:
 * Prepare loads a birthday into its fields, OnOK checks them and writes m_birthday, and
 * CPagePerson::EditBirthday copies the result back. CPagePerson works on its own copies,
 * m_personal and m_birthday. ExchangePersonal moves data between a caller's block, these copies
 * and the controls, while the date picker's notifications update m_birthday as the user types.
 * m_loading is set around programmatic control updates so the page's handlers ignore the
 * notifications they cause.
 */
#include "contacts/ui/PagePerson.h"

#include "contacts/ui/ValueListCombo.h"
#include "core/LunarDate.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Parallel per-row tables for the page's first column; m_rowCount is taken from kLabels, so kIcons
// and kFields must have the same number of entries.
const UINT kLabels[] = {1117, 1118, 1119, 1120, 1129, 1132, 1130, 1055, 1023, 1024, 1025};
const UINT kIcons[] = {1111, 1112, 0, 1113, 1139, 1282, 1137, 1114, 1115, 1116, 1127};
const SFieldItem kFields[] = {
    {1022, FIELD_WIDTH_TO_MIDDLE}, {1038, FIELD_WIDTH_TO_MIDDLE}, {1040, FIELD_WIDTH_TO_MIDDLE},
    {1041, FIELD_WIDTH_TO_MIDDLE}, {1043, FIELD_WIDTH_TO_MIDDLE}, {1044, FIELD_WIDTH_TO_MIDDLE},
    {1050, FIELD_WIDTH_TO_RIGHT},  {1042, FIELD_WIDTH_TO_RIGHT},  {1015, FIELD_WIDTH_TO_RIGHT},
    {1016, FIELD_WIDTH_TO_RIGHT},  {1017, FIELD_WIDTH_TO_RIGHT}};
// Second-column tables; they are read with the same row count as the first column, so they are
// padded with zero entries to the same length.
const UINT kLabels2[] = {1122, 1021, 1124, 1056, 1063, 1064, 0, 0, 0, 0, 0};
const UINT kIcons2[] = {0, 0, 0, 1121, 1128, 1243, 0, 0, 0, 0, 0};
const SFieldItem kFields2[] = {
    {1039, FIELD_WIDTH_KEEP},     {1009, FIELD_WIDTH_TO_RIGHT}, {1011, FIELD_WIDTH_TO_RIGHT},
    {1018, FIELD_WIDTH_TO_RIGHT}, {1019, FIELD_WIDTH_TO_RIGHT}, {1020, FIELD_WIDTH_TO_RIGHT},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

// Each entry pairs an ordinal with a control id and the kind of control it is; the constructor
// hands the table and its size to the base page.
const SFieldJump kPersonJumps[] = {
    {0, 1022, FIELD_JUMP_EDIT},         {1, 1039, FIELD_JUMP_COMBO},
    {2, 1038, FIELD_JUMP_EDIT},         {3, 1009, FIELD_JUMP_DATE},
    {4, 1041, FIELD_JUMP_EDIT},         {5, 1056, FIELD_JUMP_LIST_BUTTON},
    {6, 1063, FIELD_JUMP_LIST_BUTTON},  {7, 1064, FIELD_JUMP_LIST_BUTTON},
    {8, 1043, FIELD_JUMP_EDIT},         {9, 1044, FIELD_JUMP_EDIT},
    {10, 1050, FIELD_JUMP_EDIT},        {11, 1055, FIELD_JUMP_LIST_BUTTON},
    {12, 1023, FIELD_JUMP_LIST_BUTTON}, {13, 1024, FIELD_JUMP_LIST_BUTTON},
    {14, 1025, FIELD_JUMP_LIST_BUTTON}};

// Combo order. SexToIndex maps stored sex codes onto these positions by swapping 0 and 1.
const char* const kSexes[] = {"男", "女", "未知"};
// 申 is the ninth earthly branch.
const char* const kZodiac[] = {"鼠(1 -子)", "牛(2 -丑)", "虎(3 -寅)", "兔(4 -卯)",
                               "龙(5 -辰)", "蛇(6 -巳)", "马(7 -午)", "羊(8 -未)",
                               "猴(9 -申)", "鸡(10-酉)", "狗(11-戌)", "猪(12-亥)"};
// Added in this order, so the combo index is the value GetConstellationIndex returns.
const char* const kStars[] = {"魔羯座", "水瓶座", "双鱼座", "牡羊座", "金牛座", "双子座",
                              "巨蟹座", "狮子座", "处女座", "天秤座", "天蝎座", "射手座"};
// The picker's format while the birthday is no valid date (string table), loaded once.
const CString& InvalidDateFormat() {
    // A function-local static loads the string-table text on the first call only; later calls
    // return the same object.
    static const CString format = [] {
        CString text;
        text.LoadString(332);
        return text;
    }();
    return format;
}
// Given to the base page as m_layoutTopItem in OnInitDialog.
constexpr UINT kReferenceItem = 1125;
// Posted to say why digits typed over the birthday's text were not kept: the box comes once the
// focus has gone where the user sent it.
constexpr UINT WM_TELL_TYPED_BIRTHDAY = WM_APP + 0x151;

// The date the picker holds beneath a birthday it shows as text, where the fields typed over the
// text start from and the drop-down calendar opens: a solar birthday's month and day without its
// year in the latest year up to this one that has them (29 February), else today.
CDate HeldDate(const CBirthday& birthday) {
    // Only the latest eight years are tried, from this year back. For 29 February asked for in
    // 2023, the loop fails 2023, 2022 and 2021 and returns 2020-02-29. A lunar month and day, an
    // invalid birthday, or a month and day no year has all fall back to today.
    const CDate today = CDate::GetToday(TRUE);
    if (birthday.IsValid() && !birthday.IsLunarMonthDay())
        for (int year = today.GetYear(); year > today.GetYear() - 8; --year)
            if (CDate::IsValidDate(year, birthday.GetMonth(), birthday.GetDay()))
                return CDate(year, birthday.GetMonth(), birthday.GetDay());
    return today;
}

// What was typed with its year's digits taken as the month meant alone.
NMDATETIMETYPEDPART MonthTypedAlone(const NMDATETIMETYPEDPART& typed, int month) {
    // The year text is cleared and nothing is left unfinished. When KeepTypedBirthday is called
    // again with this value, its month-alone test no longer matches, so the recursion stops after
    // one step.
    NMDATETIMETYPEDPART asMonth = typed;
    asMonth.dwFields = DTF_MONTH;
    asMonth.dwUnfinished = 0;
    asMonth.st.wMonth = (WORD)month;
    asMonth.szYearTyped[0] = '\0';
    return asMonth;
}

} // namespace

// ---- CDlgBirthday -------------------------------------------------------------------------------

CDlgBirthday::CDlgBirthday(CWnd* pParent) : CDialog(IDD, pParent) {}

// Fields come from the birthday as stored when it is shown solar or is itself a lunar month and
// day. A solar date shown as lunar is converted first; if the conversion fails, the date fields
// keep the values they had.
void CDlgBirthday::Prepare(const CBirthday& birthday) {
    m_birthday = birthday;
    if (birthday.IsValid()) {
        if (!birthday.IsShowLunar() || birthday.IsLunarMonthDay()) {
            m_nCalendar = birthday.IsShowLunar() ? 1 : 0;
            m_nYear = birthday.GetYear();
            m_nMonth = birthday.GetMonth();
            m_nDay = birthday.GetDay();
            m_bLeap = birthday.IsLeapMonth();
        } else {
            CLunarDate lunar;
            m_nCalendar = 1;
            if (lunar.SetFromSolar(birthday)) {
                m_nYear = lunar.GetYear();
                m_nMonth = lunar.GetMonth();
                m_nDay = lunar.GetDay();
                m_bLeap = lunar.IsLeapMonth();
            }
        }
        // A year-less birthday has year -1. The year box gets 1970 rather than -1, and OnOK passes
        // whatever it then holds through SetYearUnknown.
        m_bNoYear = birthday.GetYear() == -1;
        if (m_bNoYear)
            m_nYear = 1970;
    }
    // The display and reminder flags are copied even for an invalid birthday, so the check boxes
    // match its stored flags.
    m_bShowLunar = birthday.IsShowLunar();
    m_bRemindSolar = birthday.IsRemindSolar();
    m_bRemindLunar = birthday.IsRemindLunar();
}

// The radio group's index is m_nCalendar: 0 for solar (the first button) and 1 for lunar.
void CDlgBirthday::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_SOLAR, m_nCalendar);
    DDX_Text(pDX, IDC_YEAR, m_nYear);
    DDX_Text(pDX, IDC_MONTH, m_nMonth);
    DDX_Text(pDX, IDC_DAY, m_nDay);
    DDX_Check(pDX, IDC_LEAP, m_bLeap);
    DDX_Check(pDX, IDC_NO_YEAR, m_bNoYear);
    DDX_Check(pDX, IDC_SHOW_LUNAR, m_bShowLunar);
    DDX_Check(pDX, IDC_REMIND_SOLAR, m_bRemindSolar);
    DDX_Check(pDX, IDC_REMIND_LUNAR, m_bRemindLunar);
}

// Visibility is set after the base call has pushed the member values into the controls.
BOOL CDlgBirthday::OnInitDialog() {
    CDialog::OnInitDialog();
    ShowCalendarItems();
    ShowYearItems();
    return TRUE;
}

// The leap-month box is shown only for lunar dates, and the day label only for solar dates.
void CDlgBirthday::ShowCalendarItems() {
    const BOOL bLunar = m_nCalendar == 1;
    if (CWnd* pLeap = GetDlgItem(IDC_LEAP))
        pLeap->ShowWindow(bLunar ? SW_SHOW : SW_HIDE);
    if (CWnd* pLabel = GetDlgItem(IDC_DAY_LABEL))
        pLabel->ShowWindow(bLunar ? SW_HIDE : SW_SHOW);
}

// Year box and label are hidden while the birthday has no year.
void CDlgBirthday::ShowYearItems() {
    for (UINT id : {IDC_YEAR, IDC_YEAR_LABEL})
        if (CWnd* pWnd = GetDlgItem((int)id))
            pWnd->ShowWindow(m_bNoYear ? SW_HIDE : SW_SHOW);
}

void CDlgBirthday::ConvertShownDate(BOOL bToLunar) {
    // A month and day without their year fall on a different day of the other calendar every
    // year, so they stay as they are and are read in the calendar now chosen.
    if (IsDlgButtonChecked(IDC_NO_YEAR))
        return;
    // GetDlgItemInt reports failure for an empty or non-numeric box; in that case the shown
    // numbers are left alone.
    BOOL ok[3] = {FALSE, FALSE, FALSE};
    const int nYear = (int)GetDlgItemInt(IDC_YEAR, &ok[0]);
    const int nMonth = (int)GetDlgItemInt(IDC_MONTH, &ok[1]);
    const int nDay = (int)GetDlgItemInt(IDC_DAY, &ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return;
    // A date the conversion cannot take stays, for OnOK to report.
    CDate solar(nYear, nMonth, nDay);
    CLunarDate shown;
    if (bToLunar) {
        // Lunar 1900 (the first days of 1901) would not convert back, so it is not offered.
        if (!solar.IsValid() || !shown.SetFromSolar(solar) || !shown.IsValid())
            return;
    } else {
        // A nonzero return means the lunar date could not be converted; the fields stay as typed.
        // On success the solar numbers are shown through a CLunarDate with the leap flag off, so
        // the leap box is cleared.
        if (CDate::LunarToSolar(solar, nYear, nMonth, nDay, IsDlgButtonChecked(IDC_LEAP)) != 0)
            return;
        shown = CLunarDate(solar.GetYear(), solar.GetMonth(), solar.GetDay(), FALSE);
    }
    SetDlgItemInt(IDC_YEAR, (UINT)shown.GetYear());
    SetDlgItemInt(IDC_MONTH, (UINT)shown.GetMonth());
    SetDlgItemInt(IDC_DAY, (UINT)shown.GetDay());
    CheckDlgButton(IDC_LEAP, shown.IsLeapMonth() ? BST_CHECKED : BST_UNCHECKED);
}

// Only button clicks are handled here; everything else goes to CDialog.
BOOL CDlgBirthday::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SOLAR:
        case IDC_LUNAR: {
            // The conversion runs before m_nCalendar changes, while the boxes still hold numbers
            // in the old calendar. Clicking the button that is already selected converts nothing.
            const int nCalendar = LOWORD(wParam) == IDC_LUNAR ? 1 : 0;
            if (nCalendar != m_nCalendar)
                ConvertShownDate(nCalendar == 1);
            m_nCalendar = nCalendar;
            ShowCalendarItems();
            return TRUE;
        }
        case IDC_NO_YEAR:
            m_bNoYear = IsDlgButtonChecked(IDC_NO_YEAR);
            ShowYearItems();
            return TRUE;
        // Clearing ends with IDOK and a null birthday with no flags, so EditBirthday sees a change
        // and stores the empty birthday.
        case IDC_CLEAR:
            m_birthday.SetNull();
            m_birthday.SetFlags(0);
            EndDialog(IDOK);
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgBirthday::OnOK() {
    // UpdateData returns FALSE when a number box cannot be read; the dialog then stays open.
    if (!UpdateData(TRUE))
        return;
    int nYear = m_nYear;
    if (m_bNoYear)
        CDate::SetYearUnknown(nYear);
    CString strError;
    // The fifth argument is TRUE for a solar entry. On failure the dialog stays open, and it shows
    // a message only when SetBirthday supplied one.
    if (!m_birthday.SetBirthday(nYear, m_nMonth, m_nDay, m_bLeap, m_nCalendar == 0, &strError)) {
        if (!strError.IsEmpty())
            AfxMessageBox(strError, MB_ICONERROR);
        return;
    }
    // Tested on the stored result, so a year removed by SetYearUnknown takes this path whatever
    // the check boxes say.
    if (m_birthday.GetYear() == -1) {
        // A year-less birthday is shown and reminded in the calendar it was entered in.
        m_bRemindSolar = m_nCalendar == 0;
        m_bShowLunar = m_nCalendar == 1;
        m_bRemindLunar = m_nCalendar == 1;
    }
    m_birthday.SetShowLunar(m_bShowLunar);
    m_birthday.SetRemindSolar(m_bRemindSolar);
    m_birthday.SetRemindLunar(m_bRemindLunar);
    EndDialog(IDOK);
}

// ---- CPagePerson --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPagePerson, CMultiValuePage)
ON_MESSAGE(WM_TELL_TYPED_BIRTHDAY, &CPagePerson::OnTellTypedBirthday)
END_MESSAGE_MAP()

CPagePerson::CPagePerson() : CMultiValuePage(IDD, 0) {
    // Tables and jump lists point into the static arrays above; the page keeps pointers, not
    // copies.
    m_pFieldJumps = kPersonJumps;
    m_nFieldJumps = (int)std::size(kPersonJumps);
    m_rowCount = (int)std::size(kLabels);
    m_labelIds = kLabels;
    m_iconIds = kIcons;
    m_fieldItems = kFields;
    m_labelIds2 = kLabels2;
    m_iconIds2 = kIcons2;
    m_fieldItems2 = kFields2;
    // Single-line edits that the base page hooks for Enter and Escape; the combos get the same
    // treatment in OnInitDialog.
    m_enterEscapeEdits = {IDC_NAME, IDC_NICKNAME, IDC_PAGER, IDC_HOBBY, IDC_SPECIALITY, IDC_CUSTOM};
    // Each multi-value list is bound to a combo, its button and a member of m_personal. The
    // optional link kind tells the list editor how entries such as mail addresses or web pages are
    // opened.
    AddValueCombo(IDC_MOBILES, IDC_MOBILES_BUTTON, &m_personal.mobiles, "手机", "手机号码");
    AddValueCombo(IDC_PHONES, IDC_PHONES_BUTTON, &m_personal.phones, "电话", "电话号码");
    AddValueCombo(IDC_WEB, IDC_WEB_BUTTON, &m_personal.web, "网络地址", "网络地址");
    AddValueCombo(IDC_QQ, IDC_QQ_BUTTON, &m_personal.qq, "QQ", "QQ昵称", "QQ号码");
    AddValueCombo(IDC_ICQ, IDC_ICQ_BUTTON, &m_personal.icq, "ICQ", "ICQ昵称", "ICQ号码");
    AddValueCombo(IDC_EMAIL, IDC_EMAIL_BUTTON, &m_personal.email, "E-mail", "E-mail地址", nullptr,
                  CDlgEditstrlist::LINK_MAIL);
    AddValueCombo(IDC_HOMEPAGE, IDC_HOMEPAGE_BUTTON, &m_personal.homepage, "个人主页", "个人主页", nullptr,
                  CDlgEditstrlist::LINK_WEB);
}

// The window is destroyed here if the page is still alive when the object goes away.
CPagePerson::~CPagePerson() {
    if (m_hWnd)
        DestroyWindow();
}

// Swaps codes 0 and 1 and passes any other value unchanged: 0→1, 1→0, 2→2, 7→7. Because the swap
// is its own inverse, IndexToSex reuses it.
int CPagePerson::SexToIndex(int nSex) {
    return nSex == 0 ? 1 : nSex == 1 ? 0 : nSex;
}

int CPagePerson::IndexToSex(int nIndex) {
    return SexToIndex(nIndex); // the same swap both ways
}

UINT CPagePerson::GetSexIconId() const {
    // The combo's current selection is used when the combo exists, else the stored code. No
    // selection (-1) and index 2 both give the third icon.
    const int nIndex = m_wndSex.m_hWnd ? m_wndSex.GetCurSel() : SexToIndex(m_personal.nSex);
    return nIndex == 0 ? 182u : nIndex == 1 ? 183u : 514u;
}

// The template control is replaced by a date picker at the same rectangle and with the same style.
// DTS_APPCANPARSE makes the picker send DTN_USERSTRING for text the user types.
BOOL CPagePerson::OnInitDialog() {
    // The picker is made in the template's place, letting the user type a date.
    if (CWnd* pTemplate = GetDlgItem(IDC_BIRTHDAY)) {
        CRect rc;
        GetItemRect(IDC_BIRTHDAY, &rc);
        const DWORD dwStyle = pTemplate->GetStyle();
        pTemplate->DestroyWindow();
        // Inserting the picker after the birthday button in z-order puts it right after that
        // button in tab order.
        if (m_wndPicker.Create(dwStyle | WS_CHILD | DTS_APPCANPARSE, rc, this, IDC_BIRTHDAY))
            m_wndPicker.SetWindowPos(GetDlgItem(IDC_BIRTHDAY_BUTTON), 0, 0, 0, 0,
                                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_wndSex.SubclassDlgItem(IDC_SEX, this);
    m_wndForm.SubclassDlgItem(IDC_FORM, this);
    m_wndZodiac.SubclassDlgItem(IDC_ZODIAC, this);
    m_wndStar.SubclassDlgItem(IDC_STAR, this);
    m_wndPicture.SubclassDlgItem(IDC_PICTURE, this);
    // Enter and Escape in these boxes move through the fields as in the edits.
    for (UINT nID : {IDC_SEX, IDC_FORM, IDC_ZODIAC, IDC_STAR})
        HookComboItem(nID);
    for (const char* s : kSexes)
        m_wndSex.AddString(s);
    for (const char* s : kZodiac)
        m_wndZodiac.AddString(s);
    for (const char* s : kStars)
        m_wndStar.AddString(s);
    m_wndForm.AddString("阳历");
    m_wndForm.AddString("农历");
    m_wndForm.SetCurSel(0);
    // A page without its own image list falls back to the one shared by all pages, if any has been
    // set.
    if (m_pHeadImages == nullptr)
        m_pHeadImages = s_pSharedHeadImages;
    if (m_pHeadImages)
        m_wndPicture.SetImageList(m_pHeadImages);
    // One item per picture, its text the number and its image the same index, so the combo index
    // is the picture number.
    for (int i = 0; i < kPictureCount; ++i) {
        CString s;
        s.Format("%d", i);
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = -1;
        item.pszText = s.GetBuffer();
        item.iImage = item.iSelectedImage = i;
        m_wndPicture.InsertItem(&item);
        s.ReleaseBuffer();
    }
    if (CWnd* pLunar = GetDlgItem(IDC_LUNAR_TEXT))
        pLunar->ShowWindow(SW_HIDE);
    // Must be set before the base OnInitDialog lays out the rows.
    m_layoutTopItem = kReferenceItem;
    CMultiValuePage::OnInitDialog();
    // Passing m_personal itself skips the copy and only fills the controls.
    ExchangePersonal(m_personal, TRUE);
    return TRUE;
}

// With bToPage the caller's block is copied into the working copies (unless it is that copy) and
// the controls are filled. Otherwise the controls are read into the copies and the copies are
// written out to the caller's block. The birthday is not read from any control, because the
// picker's notifications and the birthday dialog keep m_birthday current.
void CPagePerson::ExchangePersonal(SPersonalBlock& personal, BOOL bToPage) {
    if (bToPage) {
        if (&personal != &m_personal) {
            m_strLoadedName = personal.pName ? *personal.pName : CString();
            m_personal.strNickname = personal.strNickname;
            m_personal.strPager = personal.strPager;
            m_personal.strHobby = personal.strHobby;
            m_personal.strSpeciality = personal.strSpeciality;
            m_personal.strCustom = personal.strCustom;
            m_personal.nSex = personal.nSex;
            m_personal.nPicture = personal.nPicture;
            m_personal.mobiles = personal.mobiles;
            m_personal.phones = personal.phones;
            m_personal.web = personal.web;
            m_personal.qq = personal.qq;
            m_personal.icq = personal.icq;
            m_personal.email = personal.email;
            m_personal.homepage = personal.homepage;
            m_birthday = personal.birthday;
        }
        // A load resets the chosen flag, so the loaded picture number is written back unchanged
        // unless the user picks another one.
        m_nPicture = m_personal.nPicture;
        m_bPictureChosen = FALSE;
        if (!m_hWnd)
            return;
        m_loading = TRUE;
        SetText(IDC_NAME, m_strLoadedName);
        SetText(IDC_NICKNAME, m_personal.strNickname);
        SetText(IDC_PAGER, m_personal.strPager);
        SetText(IDC_HOBBY, m_personal.strHobby);
        SetText(IDC_SPECIALITY, m_personal.strSpeciality);
        SetText(IDC_CUSTOM, m_personal.strCustom);
        m_wndSex.SetCurSel(SexToIndex(m_personal.nSex));
        // A picture number the list does not have shows the default face.
        m_wndPicture.SetCurSel(m_nPicture >= 0 && m_nPicture < kPictureCount ? m_nPicture : 0);
        // Icon, birthday and lists are refreshed after m_loading is cleared; RefreshBirthday sets
        // and clears it itself.
        m_loading = FALSE;
        ShowSexIcon();
        RefreshBirthday();
        ShowValueLists();
        return;
    }
    if (m_hWnd) {
        m_strLoadedName = GetText(IDC_NAME);
        m_personal.strNickname = GetText(IDC_NICKNAME);
        m_personal.strPager = GetText(IDC_PAGER);
        m_personal.strHobby = GetText(IDC_HOBBY);
        m_personal.strSpeciality = GetText(IDC_SPECIALITY);
        m_personal.strCustom = GetText(IDC_CUSTOM);
        // A code the list cannot show stays unless the user picks a sex.
        const int nSel = m_wndSex.GetCurSel();
        if (nSel >= 0 && nSel != SexToIndex(m_personal.nSex))
            m_personal.nSex = IndexToSex(nSel);
        if (m_bPictureChosen && m_wndPicture.GetCurSel() >= 0)
            m_nPicture = m_wndPicture.GetCurSel();
        CommitValueLists();
    }
    if (&personal == &m_personal)
        return;
    if (personal.pName)
        *personal.pName = m_strLoadedName;
    personal.strNickname = m_personal.strNickname;
    personal.strPager = m_personal.strPager;
    personal.strHobby = m_personal.strHobby;
    personal.strSpeciality = m_personal.strSpeciality;
    personal.strCustom = m_personal.strCustom;
    personal.nSex = m_personal.nSex;
    personal.nPicture = m_nPicture;
    personal.birthday = m_birthday;
    personal.mobiles = m_personal.mobiles;
    personal.phones = m_personal.phones;
    personal.web = m_personal.web;
    personal.qq = m_personal.qq;
    personal.icq = m_personal.icq;
    personal.email = m_personal.email;
    personal.homepage = m_personal.homepage;
}

void CPagePerson::ShowSexIcon() {
    if (CWnd* pIcon = GetDlgItem(IDC_SEX_ICON)) {
        CString name;
        // The icon control's text is set to the resource number in "#<id>" form.
        name.Format("#%u", GetSexIconId());
        pIcon->SetWindowText(name);
    }
}

// Form 1 shows the lunar text in the picker's place; any other value shows the picker.
void CPagePerson::ShowForm(int nForm) {
    m_wndForm.SetCurSel(nForm);
    m_wndPicker.ShowWindow(nForm == 1 ? SW_HIDE : SW_SHOW);
    if (CWnd* pLunar = GetDlgItem(IDC_LUNAR_TEXT))
        pLunar->ShowWindow(nForm == 1 ? SW_SHOW : SW_HIDE);
}

void CPagePerson::RefreshBirthday() {
    if (!m_hWnd)
        return;
    m_loading = TRUE;
    CString text;
    // Only a valid birthday with a year is a real picker date, shown with the default format. A
    // year-less or invalid birthday is shown through a custom format built from its text.
    if (m_birthday.IsValid() && m_birthday.GetYear() != -1) {
        SYSTEMTIME st{};
        m_birthday.GetSystemTime(&st);
        m_wndPicker.SetTime(&st);
        m_wndPicker.SetFormat(nullptr);
    } else {
        // Shown as text; the date held beneath it is the birthday's own, not the one of the
        // contact shown before.
        SYSTEMTIME st{};
        HeldDate(m_birthday).GetSystemTime(&st);
        m_wndPicker.SetTime(&st);
        if (m_birthday.IsValid())
            m_birthday.GetText(text, m_birthday.IsLunarMonthDay());
        else
            m_birthday.GetDateText(text);
        m_wndPicker.SetFormat(text);
    }
    // The lunar-or-solar box follows the birthday's stored display flag.
    ShowForm(m_birthday.IsShowLunar() ? 1 : 0);
    m_loading = FALSE;
    RefreshSigns();
}

// The lunar text is empty for an invalid birthday. The zodiac needs a year, while the
// constellation needs only a month and day, so a year-less birthday clears the zodiac but still
// selects a constellation. An index of -1 clears the selection.
void CPagePerson::RefreshSigns() {
    CString lunar;
    if (m_birthday.IsValid())
        m_birthday.GetText(lunar, TRUE);
    m_loading = TRUE;
    SetText(IDC_LUNAR_TEXT, lunar);
    const BOOL bDate = m_birthday.IsValid() && m_birthday.GetYear() != -1;
    m_wndZodiac.SetCurSel(bDate ? m_birthday.GetLunarZodiacIndex() : -1);
    m_wndStar.SetCurSel(m_birthday.IsValid() ? m_birthday.GetConstellationIndex() : -1);
    m_loading = FALSE;
}

CImageList* CPagePerson::s_pSharedHeadImages = nullptr;

// Affects only pages whose OnInitDialog runs afterwards and which have no list of their own.
void CPagePerson::SetSharedHeadImages(CImageList* pImages) {
    s_pSharedHeadImages = pImages;
}

// Applied at once if the combo exists; otherwise OnInitDialog applies it.
void CPagePerson::SetHeadImages(CImageList* pImages) {
    m_pHeadImages = pImages;
    if (m_wndPicture.m_hWnd)
        m_wndPicture.SetImageList(pImages);
}

void CPagePerson::EditBirthday() {
    CDlgBirthday dlg(this);
    dlg.Prepare(m_birthday);
    if (dlg.DoModal() != IDOK)
        return;
    // An equal result, including the dialog's Cancel, leaves the page unmarked as changed.
    if (dlg.m_birthday == m_birthday)
        return;
    m_birthday = dlg.m_birthday;
    RefreshBirthday();
    SetChanged(TRUE);
}

BOOL CPagePerson::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam), nCode = HIWORD(wParam);
    if (nID == IDC_BIRTHDAY_BUTTON && nCode == BN_CLICKED) {
        EditBirthday();
        return TRUE;
    }
    // A nonzero lParam means the command came from a control. Notifications caused by the page's
    // own updates are ignored while m_loading is set.
    if (!m_loading && lParam) {
        if (nID == IDC_FORM && nCode == CBN_SELCHANGE) {
            ShowForm(m_wndForm.GetCurSel()); // only the look changes
            return TRUE;
        }
        if ((nID == IDC_ZODIAC || nID == IDC_STAR) && nCode == CBN_SETFOCUS) {
            // Derived from the birthday, not for input: the focus moves on, the way Shift+Tab
            // went when it brought the focus here (moving forward would send it straight back
            // to the control it came from), else forward.
            CWnd* pBox = GetDlgItem((int)nID);
            // A negative GetKeyState means Shift is down. If nothing lies that way, or the search
            // returns the box itself, the other direction is tried; failing that, the page takes
            // the focus.
            const BOOL bBack = GetKeyState(VK_SHIFT) < 0;
            CWnd* pNext = GetNextDlgTabItem(pBox, bBack);
            if (!pNext || pNext == pBox)
                pNext = GetNextDlgTabItem(pBox, !bBack);
            if (pNext && pNext != pBox)
                GotoDlgCtrl(pNext);
            else
                SetFocus();
            return TRUE;
        }
        // These fall through to the base handler after being noted.
        if (nID == IDC_SEX && nCode == CBN_SELCHANGE)
            ShowSexIcon();
        if (nID == IDC_PICTURE && nCode == CBN_SELCHANGE)
            m_bPictureChosen = TRUE;
    }
    return CMultiValuePage::OnCommand(wParam, lParam);
}

BOOL CPagePerson::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Picker notifications are ignored while m_loading is set, so the page's own SetTime and
    // SetFormat calls do not feed back into m_birthday.
    if (hdr && hdr->idFrom == IDC_BIRTHDAY && !m_loading) {
        if (hdr->code == DTN_USERSTRING) {
            auto* nm = reinterpret_cast<NMDATETIMESTRING*>(lParam);
            // Parsed into a copy: a text that is no date leaves the birthday as it was.
            CBirthday parsed = m_birthday;
            // The copy is kept only if it parses and is valid. Only a birthday with a year is
            // written into the picker's time; dwFlags tells the picker whether a valid date
            // resulted.
            if (nm->pszUserString && parsed.Parse(nm->pszUserString) && parsed.IsValid())
                m_birthday = parsed;
            if (m_birthday.IsValid() && m_birthday.GetYear() != -1)
                m_birthday.GetSystemTime(&nm->st);
            nm->dwFlags = m_birthday.IsValid() ? GDT_VALID : GDT_NONE;
            // Marks that m_birthday already holds the parsed value, so the next change notice does
            // not overwrite it from the picker's time, which cannot carry a lunar or year-less
            // birthday.
            m_bPickerParsed = TRUE;
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (hdr->code == DTN_TYPEDPART) {
            KeepTypedBirthday(*reinterpret_cast<NMDATETIMETYPEDPART*>(lParam));
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (hdr->code == DTN_DATETIMECHANGE) {
            auto* nm = reinterpret_cast<NMDATETIMECHANGE*>(lParam);
            SetChanged(TRUE);
            // The flag covers one change notice only. Without it, a valid picker time is copied
            // into the birthday.
            if (m_bPickerParsed)
                m_bPickerParsed = FALSE;
            else if (nm->dwFlags == GDT_VALID)
                m_birthday.SetFromSystemTime(&nm->st);
            // The format is rebuilt after each change: the string-table format for an invalid
            // birthday, the birthday's text for a year-less one, and the default date format
            // otherwise.
            m_loading = TRUE;
            if (!m_birthday.IsValid())
                m_wndPicker.SetFormat(InvalidDateFormat());
            else if (m_birthday.GetYear() == -1) {
                CString text;
                m_birthday.GetText(text, m_birthday.IsLunarMonthDay());
                m_wndPicker.SetFormat(text);
            } else
                m_wndPicker.SetFormat(nullptr);
            m_loading = FALSE;
            RefreshSigns();
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CMultiValuePage::OnNotify(wParam, lParam, pResult);
}

// Typed fields are merged over the birthday's own year, month and day, or over -1, 0 and 0 when
// there is none. The merged date replaces the birthday only if SetBirthday accepts it and the
// result differs; otherwise the reason is queued for the user.
void CPagePerson::KeepTypedBirthday(const NMDATETIMETYPEDPART& typed) {
    // Typed over the text of a birthday without its year (its month and day are its own) or of
    // none at all, or over the date of a whole birthday where the picker would have moved a field
    // not typed (a day the year typed lacks): the fields typed take the place of the birthday's
    // own.
    const BOOL bOwn = m_birthday.IsValid();
    const BOOL bLunar = bOwn && m_birthday.IsLunarMonthDay();
    const BOOL bYear = (typed.dwFields & DTF_YEAR) != 0;
    const BOOL bMonth = (typed.dwFields & DTF_MONTH) != 0, bDay = (typed.dwFields & DTF_DAY) != 0;
    const int year = bYear ? typed.st.wYear : bOwn ? m_birthday.GetYear() : -1;
    const int month = bMonth ? typed.st.wMonth : bOwn ? m_birthday.GetMonth() : 0;
    const int day = bDay ? typed.st.wDay : bOwn ? m_birthday.GetDay() : 0;
    // One or two digits typed alone over a birthday's own month and day, too few for a year,
    // are the month meant ("4", "04").
    const CString yearTyped(typed.szYearTyped);
    // Example: a year-less 3-15 birthday, with "4" typed into the year field, leaves the year
    // unfinished and no field complete, so monthAlone is 4. The call below retries it as month 4
    // and keeps 4-15. "13" fails the range check and is reported as an unfinished year.
    const int monthAlone = bOwn && m_birthday.GetYear() == -1 && typed.dwUnfinished == DTF_YEAR &&
                                   typed.dwFields == 0 && yearTyped.GetLength() <= 2
                               ? atoi(yearTyped)
                               : 0;
    CString why;
    if (monthAlone >= 1 && monthAlone <= 12) {
        KeepTypedBirthday(MonthTypedAlone(typed, monthAlone));
        return;
    }
    if (typed.dwUnfinished & DTF_YEAR) {
        why = "生日没有改：输入的年份不完整，年份要写四位数，如1990。";
    } else if (typed.dwUnfinished) {
        why = "生日没有改：输入的日期不完整。";
    } else if (!month || !day) {
        // Names what is missing: both month and day, only the month, or only the day.
        const char* missing = !month ? (!day ? "月和日" : "月") : "日";
        why.Format("生日没有改：输入的日期还缺少%s。请输入完整的日期，如1990-12-13。", missing);
    } else if (bLunar && (bMonth || bDay)) {
        why = "生日没有改：这是农历生日，它的月和日请用“生日”按钮修改。";
    } else {
        CBirthday kept = m_birthday;
        CString strError;
        // The current leap-month flag is kept. The fourth argument marks the entry as solar unless
        // the birthday is a lunar month and day.
        if (!kept.SetBirthday(year, month, day, m_birthday.IsLeapMonth(), !bLunar, &strError)) {
            // SetBirthday's own message is used when it gives one; otherwise the message names the
            // date that does not exist, with or without a year.
            if (!strError.IsEmpty())
                why = "生日没有改：" + strError;
            else if (year == -1)
                why.Format("生日没有改：没有%d月%d日。", month, day);
            else
                why.Format("生日没有改：%d年%d月没有%d日。", year, month, day);
        } else if (!(kept == m_birthday)) {
            m_birthday = kept;
            RefreshBirthday();
            SetChanged(TRUE);
        }
    }
    if (!why.IsEmpty())
        TellTypedNotKept(why);
}

void CPagePerson::TellTypedNotKept(const CString& why) {
    // A non-empty pending reason means a message is already posted. A newer reason replaces it
    // rather than posting again, so the user sees one box with the latest reason.
    const BOOL bPosted = !m_strTypedNotKept.IsEmpty();
    m_strTypedNotKept = why;
    if (!bPosted)
        PostMessage(WM_TELL_TYPED_BIRTHDAY);
}

BOOL CPagePerson::PreTranslateMessage(MSG* pMsg) {
    // The lunar text is read-only: a character typed there would be lost without a word.
    if (pMsg->message == WM_CHAR && pMsg->wParam >= 0x20 && pMsg->wParam != 0x7F)
        if (CWnd* pLunar = GetDlgItem(IDC_LUNAR_TEXT))
            if (pLunar->m_hWnd == pMsg->hwnd) {
                // The reason is queued and the character is swallowed.
                TellTypedNotKept("生日没有改：这里显示的是农历，不能输入。请用“生日”按钮修改生日，"
                                 "或在右边选“阳历”后输入。");
                return TRUE;
            }
    return CMultiValuePage::PreTranslateMessage(pMsg);
}

LRESULT CPagePerson::OnTellTypedBirthday(WPARAM, LPARAM) {
    // The reason is cleared before the modal box opens, so a new reason raised while it is open
    // posts a fresh message.
    const CString why = m_strTypedNotKept;
    m_strTypedNotKept.Empty();
    if (!why.IsEmpty())
        AfxMessageBox(why, MB_ICONEXCLAMATION);
    return 0;
}

// Runs after the base layout and only once the picker exists. If any of the three reference
// rectangles cannot be read, the base layout is left as it is.
void CPagePerson::LayoutPage() {
    CMultiValuePage::LayoutPage();
    if (!m_wndPicker.m_hWnd)
        return;
    CRect area, picker, form, sex;
    GetLayoutRect(&area);
    if (!GetItemRect(IDC_BIRTHDAY, &picker) || !GetItemRect(IDC_FORM, &form) ||
        !GetItemRect(IDC_SEX, &sex))
        return;
    // The form box at the right end of the picker's line, the picker before it and the lunar
    // text in the picker's place; the picture box under the form box's column, on the sex line.
    const int formLeft = area.right - form.Width();
    m_wndForm.SetWindowPos(nullptr, formLeft, picker.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int pickerWidth = std::max(10, formLeft - 1 - picker.left);
    m_wndPicker.SetWindowPos(nullptr, picker.left, picker.top, pickerWidth, picker.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    // The lunar text takes the picker's exact rectangle, so ShowForm can swap the two in place.
    if (CWnd* pLunar = GetDlgItem(IDC_LUNAR_TEXT))
        pLunar->SetWindowPos(nullptr, picker.left, picker.top, pickerWidth, picker.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    // The picture box is as wide as the form box and sits in its column, at the sex line's top and
    // height.
    m_wndPicture.SetWindowPos(nullptr, formLeft, sex.top, form.Width(), sex.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE);
}
