/*
 * Builds a table of festival names from text files and answers which festivals fall on a date.
 * Bracketed section headers sort the lines into fixed solar days, solar weekday rules, lunar days
 * and month-eve entries. Each group goes into a hash map keyed by kind, month and day, with
 * several names on one key joined by the separator character. GetFestivals looks the date up in
 * each map, walks the special rules, and adds Easter and Black Friday when a file asked for them.
 * The loaders only add, so loading a file twice repeats its names.
 */
#include "calendar/FestivalTable.h"

#include <cstring>
#include <string>

#include "platform/base/Document.h"
#include "platform/base/FileFind.h"
#include "platform/base/ModuleDir.h"
#include "platform/base/OsPath.h"

namespace {

enum Section { SOLAR, SOLAR_WEEK, SOLAR_ANTI_WEEK, LUNAR };

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Two characters as a decimal number; anything that does not parse counts as 0.
int TwoDigits(const std::string& s, size_t at) {
    int n = 0;
    for (size_t i = at; i < at + 2; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return 0;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// The lunar month and day of a date in the tables' range; FALSE outside it or in a leap month.
bool PlainLunar(const CDate& date, int& month, int& day) {
    if (!date.IsInLunarRange())
        return false;
    int year = 0;
    return date.ToLunar(&year, &month, &day) == 1;
}

} // namespace

CFestivalTable::CFestivalTable() {
    // Every map is sized to 17 buckets; with bAllocNow FALSE, the table is allocated on first
    // insertion.
    for (CNameMap* map : {&m_solarDays, &m_solarSpecial, &m_lunarDays, &m_lunarSpecial})
        map->InitHashTable(17, FALSE);
}

void CFestivalTable::AddName(CNameMap& map, DWORD key, const CString& name) {
    // The first name on a key creates an empty entry; later names are joined by m_chSeparator,
    // which Split undoes.
    CString& text = map[key];
    if (!text.IsEmpty())
        text += m_chSeparator;
    text += name;
}

void CFestivalTable::ParseLine(const char* raw, int& section) {
    std::string line = Trimmed(raw);
    // Everything from "//" onward is dropped, even inside a name.
    size_t comment = line.find("//");
    if (comment != std::string::npos)
        line = Trimmed(line.substr(0, comment));
    if (line.empty())
        return;
    if (line[0] == '[') {
        size_t close = line.find(']');
        // Without a closing bracket, the whole rest of the line is the name and there is no
        // argument.
        std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        std::string argument = close == std::string::npos ? "" : Trimmed(line.substr(close + 1));
        if (name == "Solar")
            section = SOLAR;
        else if (name == "SolarWeek")
            section = SOLAR_WEEK;
        else if (name == "SolarAntiWeek")
            section = SOLAR_ANTI_WEEK;
        else if (name == "Lunar")
            section = LUNAR;
        else if (name == "Easter") {
            // Easter and Black Friday are switched on by their header alone, and an argument after
            // the bracket names them; the current section stays as it was.
            m_nFlags |= FLAG_EASTER;
            if (!argument.empty())
                m_strEasterName = argument.c_str();
        } else if (name == "BlackFri") {
            m_nFlags |= FLAG_BLACK_FRIDAY;
            if (!argument.empty())
                m_strBlackFriName = argument.c_str();
        }
        return;
    }
    size_t comma = line.find(',');
    // A data line needs at least four characters, MMDD, before its first comma, then a name up to
    // the next comma; anything after that is ignored.
    if (comma == std::string::npos || comma <= 3)
        return;
    size_t nameEnd = line.find(',', comma + 1);
    std::string name = Trimmed(
        line.substr(comma + 1, nameEnd == std::string::npos ? std::string::npos : nameEnd - comma - 1));
    if (name.empty())
        return;
    // The line "0101,name" gives month 1, day 1; digits that do not parse give 0.
    int month = TwoDigits(line, 0), day = TwoDigits(line, 2);
    CString text(name.c_str());
    switch (section) {
    case SOLAR:
        // A day of 00 in the Solar or Lunar section marks the eve of that month's first day, kept
        // in the special map.
        if (day != 0)
            AddName(m_solarDays, MakeKey(KIND_DAY, month, day), text);
        else
            AddName(m_solarSpecial, MakeKey(KIND_DAY, month, 0), text);
        break;
    case SOLAR_WEEK:
        // In the weekday sections the day field holds the ordinal in its tens and the weekday in
        // its units, so "0521" means the second weekday 1 of May; a day of 00 is dropped.
        if (day != 0)
            AddName(m_solarSpecial, MakeKey(KIND_SOLAR_WEEK, month, day), text);
        break;
    case SOLAR_ANTI_WEEK:
        if (day != 0)
            AddName(m_solarSpecial, MakeKey(KIND_SOLAR_ANTI_WEEK, month, day), text);
        break;
    case LUNAR:
        if (day != 0)
            AddName(m_lunarDays, MakeKey(KIND_DAY, month, day), text);
        else
            AddName(m_lunarSpecial, MakeKey(KIND_DAY, month, 0), text);
        break;
    }
}

BOOL CFestivalTable::LoadFile(LPCTSTR lpszPath) {
    if (lpszPath == nullptr)
        return FALSE;
    // Only a regular file is read: a pipe among the festival files would hold the start.
    std::string text;
    if (!CDocument::ReadOsFileContents(OsPathFromProgramPath(lpszPath), text))
        return FALSE;
    LoadText(text.data(), text.size());
    return TRUE;
}

void CFestivalTable::LoadText(const char* pText, size_t nLength) {
    // Every text starts in the Solar section, and the section carries over from line to line.
    int section = SOLAR;
    size_t pos = 0;
    while (pos < nLength) {
        const void* nl = memchr(pText + pos, '\n', nLength - pos);
        // The last line needs no newline; a "\r" before a newline is trimmed by ParseLine.
        size_t end = nl != nullptr ? (size_t)(static_cast<const char*>(nl) - pText) : nLength;
        // A NUL ends the line's text: nothing after it could be part of a name.
        ParseLine(std::string(pText + pos, end - pos).c_str(), section);
        pos = end + 1;
    }
}

int CFestivalTable::LoadFolder(LPCTSTR lpszFolder) {
    int n = 0;
    CFileFind ff;
    // Only files directly in the folder are read, matched with a backslash-separated pattern.
    BOOL more = ff.FindFile(CString(lpszFolder) + "\\*.*");
    while (more) {
        // FindNextFile is called before the current file is used. When it returns FALSE the last
        // file is still current, so that file is handled before the loop ends.
        more = ff.FindNextFile();
        if (ff.IsDots() || ff.IsDirectory())
            continue;
        // Only files that could be read are counted.
        if (LoadFile(ff.GetFilePath()))
            ++n;
    }
    return n;
}

int CFestivalTable::LoadProgramFolder() {
    return LoadFolder(GetModuleDirectory() + "\\" + kFolder);
}

int CFestivalTable::Split(const CString& text, CStringList& out) const {
    int n = 0;
    const char* p = text;
    while (true) {
        // Each separator starts a new name; text with no separator gives one name.
        const char* sep = strchr(p, m_chSeparator);
        size_t len = sep != nullptr ? (size_t)(sep - p) : strlen(p);
        out.AddTail(CString(std::string(p, len).c_str()));
        ++n;
        if (sep == nullptr)
            return n;
        p = sep + 1;
    }
}

int CFestivalTable::GetFestivals(const CDate& date, CStringList& solarNames,
                                 CStringList& lunarNames) const {
    if (!date.IsValid())
        return 0;
    int n = 0;
    CString text;
    if (m_solarDays.Lookup(MakeKey(KIND_DAY, date.GetMonth(), date.GetDay()), text))
        n += Split(text, solarNames);
    int lunarMonth = 0, lunarDay = 0;
    // Lunar days are looked up only for a date in the tables' range and outside a leap month.
    if (PlainLunar(date, lunarMonth, lunarDay) &&
        m_lunarDays.Lookup(MakeKey(KIND_DAY, lunarMonth, lunarDay), text))
        n += Split(text, lunarNames);

    const CDate tomorrow = date.PlusDays(1);
    const int weekday = date.GetDayOfWeek();
    const int daysInMonth = CDate::GetDaysInMonth(date.GetYear(), date.GetMonth());
    for (POSITION pos = m_solarSpecial.GetStartPosition(); pos != nullptr;) {
        DWORD key;
        m_solarSpecial.GetNextAssoc(pos, key, text);
        // Keys unpack as kind in the upper half, month in bits 8..15 and day in the low byte.
        int kind = (int)(key >> 16), month = (int)(key >> 8 & 0xFF), day = (int)(key & 0xFF);
        bool hit = false;
        if (kind == KIND_DAY) {
            // A day-0 entry is the eve of its month's 1st, so it hits when the next day is the 1st
            // of that month. The last test excludes a tomorrow that did not move on from date.
            hit = tomorrow.GetMonth() == month && tomorrow.GetDay() == 1 && tomorrow != date;
        } else if (date.GetMonth() == month && weekday == day % 10) {
            // The ordinal of this weekday in the month, from its start or from its end.
            int ordinal = kind == KIND_SOLAR_WEEK ? (date.GetDay() - 1) / 7 + 1
                                                  : (daysInMonth - date.GetDay()) / 7 + 1;
            // Counting from the end, day 25 of a 31-day month gives ordinal 1 and day 24 gives
            // ordinal 2.
            hit = day / 10 == ordinal;
        }
        if (hit)
            n += Split(text, solarNames);
    }
    int tomorrowMonth = 0, tomorrowDay = 0;
    // An eve belongs to the 1st of the plain month only: a leap month repeating the month would
    // give the eve a second time.
    if (PlainLunar(tomorrow, tomorrowMonth, tomorrowDay) && tomorrowDay == 1 &&
        m_lunarSpecial.Lookup(MakeKey(KIND_DAY, tomorrowMonth, 0), text))
        n += Split(text, lunarNames);
    // Easter is computed only for March and April dates. Outside the tables' years GetEasterDate
    // gives a null date, which is not compared equal to this valid date.
    if ((m_nFlags & FLAG_EASTER) && (date.GetMonth() == 3 || date.GetMonth() == 4) &&
        GetEasterDate(date.GetYear()) == date) {
        solarNames.AddTail(m_strEasterName);
        ++n;
    }
    // Any 13th that falls on weekday 5 is named.
    if ((m_nFlags & FLAG_BLACK_FRIDAY) && date.GetDay() == 13 && weekday == 5) {
        solarNames.AddTail(m_strBlackFriName);
        ++n;
    }
    return n;
}

int CFestivalTable::GetFestivals(const CDate& date, CStringList& names) const {
    // Passing one list for both appends the solar and lunar names to it in the order they are
    // found.
    return GetFestivals(date, names, names);
}

CDate CFestivalTable::GetEasterDate(int year) {
    if (year < CDate::kLunarFirstYear || year > CDate::kLunarLastYear)
        return CDate();
    // The Gregorian computus (the anonymous algorithm of 1876).
    int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    int m = (a + 11 * h + 22 * l) / 451;
    // For 2024, h is 4, l is 5 and m is 0, so 123 / 31 = 3 and 123 % 31 + 1 = 31, giving 31 March.
    int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return CDate(year, month, day);
}

int CFestivalTable::GetEntryCount() const {
    // Counts keys, not names: several names joined on one key count once.
    return m_solarDays.GetCount() + m_solarSpecial.GetCount() + m_lunarDays.GetCount() +
           m_lunarSpecial.GetCount();
}
