/*
 * Keeps a birthday as a CDate plus a word of flags. SetBirthday stores a dated birthday as a solar
 * date, while a year-less one (-1) keeps its month and day in the calendar it was entered in, with
 * FLAG_LUNAR_MONTH_DAY telling which. IsValid and GetText read that same flag. Serialize packs the
 * flags into the high half of the month word so that SetStored can split them back.
 */
#include "calendar/Birthday.h"

#include "platform/base/Archive.h"

void CBirthday::Reset() {
    // Unlike SetBirthday, which leaves the show and remind flags alone, this clears every flag
    // too.
    SetNull();
    m_wFlags = 0;
}

BOOL CBirthday::IsValid() const {
    // A dated birthday is checked as a solar date, whatever its flags say.
    if (!IsYearUnknown(m_nYear))
        return CDate::IsValid();
    if (IsLunarMonthDay())
        return m_nMonth >= 1 && m_nMonth <= 12 && m_nDay >= 1 && m_nDay <= 30;
    return IsValidMonthDay(m_nMonth, m_nDay);
}

BOOL CBirthday::SetBirthday(int year, int month, int day, BOOL bLeap, BOOL bSolar,
                            CString* pErrorText) {
    if (IsYearUnknown(year)) {
        BOOL bValid = bSolar ? IsValidMonthDay(month, day)
                             : (month >= 1 && month <= 12 && day >= 1 && day <= 30);
        if (!bValid)
            return FALSE;
        Set(-1, month, day);
        SetLunarMonthDay(!bSolar);
        // Without a year the leap mark is all that tells "闰四月" from "四月" in the text.
        SetFlag(FLAG_LEAP_MONTH, !bSolar && bLeap);
        return TRUE;
    }
    if (bSolar) {
        if (!IsValidDate(year, month, day))
            return FALSE;
        Set(year, month, day);
        SetLunarMonthDay(FALSE);
        return TRUE;
    }
    CDate solar;
    if (LunarToSolar(solar, year, month, day, bLeap, pErrorText) != 0)
        return FALSE;
    Set(solar.GetYear(), solar.GetMonth(), solar.GetDay());
    SetLunarMonthDay(FALSE);
    return TRUE;
}

void CBirthday::GetText(CString& out, BOOL bLunarForm) const {
    // The doubled negation compares truth values. The month-and-day form is used only when the
    // asked form is the calendar the year-less birthday was stored in; otherwise the date's own
    // text is given.
    if (IsYearUnknown(m_nYear) && IsValid() && !bLunarForm == !IsLunarMonthDay()) {
        FormatLunarMonthDay(m_nMonth, m_nDay, !bLunarForm, bLunarForm && IsLeapMonth(), out);
        return;
    }
    GetDateText(out, bLunarForm);
}

void CBirthday::GetDisplayText(CString& out) const {
    out.Empty();
    if (!IsValid())
        return;
    GetFullText(out);
    if (out.IsEmpty())
        GetText(out, IsShowLunar());
}

void CBirthday::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Flags go in the high 16 bits and the month in the low 16, so flags 0x81 with month 4
        // give 0x00810004.
        ar << (DWORD)m_nYear << (DWORD)(((DWORD)m_wFlags << 16) | ((DWORD)m_nMonth & 0xFFFF))
           << (DWORD)m_nDay;
        return;
    }
    DWORD year = 0, monthAndFlags = 0, day = 0;
    ar >> year >> monthAndFlags >> day;
    SetStored(year, monthAndFlags, day);
}

void CBirthday::SetStored(DWORD year, DWORD monthAndFlags, DWORD day) {
    m_nYear = (int)year;
    m_nMonth = (int)(monthAndFlags & 0xFFFF);
    m_wFlags = (WORD)(monthAndFlags >> 16);
    m_nDay = (int)day;
}
