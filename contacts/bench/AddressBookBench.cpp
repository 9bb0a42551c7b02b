// Address-book figures at a realistic size: `bench_addressbook [contacts] [runs]` (100 000
// contacts and 5 runs unless told). A generated book with every kind of field is saved and then
// opened, searched and asked for birthdays, each run in a fresh process of this same program, so
// that the book being measured is the only one in memory. Prints the median of the runs.
//
// The figures: the book as built in memory, save (the whole book written and put in place) and
// the save's own peak memory above the book it saves, open, resident memory after the
// open, peak resident memory of the opening process, one full text pass (every field of every
// contact, no hit), one full pinyin-initials pass, passes with thousands of hits (find-all of a
// street and of a common initial, and the street stepped hit by hit as the find bar steps), the
// first hit of a common prefix, the birthdays of the next 30 days and the birthdays filed by day;
// and a group of 10 000 and of 50 000 contacts filled one by one in name order, with its growth.
// Full passes are measured twice in their process: the first after opening, as a user meets it
// at the first key press, and again, as every further key costs.
// Times are printed as CPU time of the measuring thread and as wall time; targets are judged by
// the CPU time, which a machine shared with other work disturbs less.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "contacts/ContactFinder.h"
#include "contacts/ContactGroup.h"
#include "contacts/SmsDoc.h"

namespace {

// Common surnames and given-name characters: 60 x (40 + 40 x 40) names, of which a book of
// any size uses a few thousand distinct ones.
const char* const kSurnames[] = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡",
    "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹",
    "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "余", "杜", "叶", "程", "苏",
    "魏", "吕", "丁", "任", "沈", "姚", "卢", "姜", "崔", "钟", "谭", "陆", "汪", "范", "欧阳"};
const char* const kGivenChars[] = {
    "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
    "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "建", "华", "文", "红", "志",
    "玉", "兰", "海", "燕", "鹏", "晓", "俊", "云", "飞", "婷", "宇", "欣"};
const char* const kCities[] = {"北京市", "上海市", "广州市", "深圳市", "成都市", "杭州市",
                               "武汉市", "西安市", "南京市", "重庆市", "天津市", "苏州市"};
const char* const kProvinces[] = {"广东省", "四川省", "浙江省", "湖北省", "陕西省", "江苏省"};
const char* const kStreets[] = {"人民路", "解放路", "中山路", "建设路", "和平路",
                                "长江路", "学院路", "东风路", "新华街", "文化路"};
const char* const kCompanies[] = {"华信科技有限公司", "长城电子集团", "东方贸易公司",
                                  "蓝天软件有限公司", "中通物流",     "新世纪建筑设计院",
                                  "市第一人民医院",   "育才中学",     "光明日报社"};
const char* const kTitles[] = {"经理", "工程师", "主任", "教师", "医生", "会计", "总监", "销售"};
const char* const kDepartments[] = {"市场部", "研发部", "财务部", "人事部", "办公室", "技术部"};
const char* const kMailHosts[] = {"qq.com", "163.com", "126.com", "sina.com", "gmail.com"};
const char* const kNoteLines[] = {"大学同学，毕业后在外地工作。", "喜欢打羽毛球，周末常去体育馆。",
                                  "孩子在育才小学读书。",         "介绍人：老张。",
                                  "春节前要寄贺卡。",             "过敏：青霉素。",
                                  "上次见面是在同学聚会上。"};
const char* const kGroupWords[] = {"同学", "同事", "家人", "朋友", "客户", "邻居", "老乡", "球友"};

template <size_t N> const char* Pick(const char* const (&list)[N], std::mt19937& rng) {
    return list[rng() % N];
}

bool Chance(std::mt19937& rng, int percent) {
    return (int)(rng() % 100) < percent;
}

// Wall time, and the CPU time of this thread: on a shared machine the wall time also holds the
// waits for a free core, so the CPU time is the steadier figure there (on a quiet machine the two
// agree, page faults being counted in both).
struct Stamp {
    double wall;
    double cpu;
};

Stamp Now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count(),
            ts.tv_sec + ts.tv_nsec * 1e-9};
}

// Prints "key wall" and "key_cpu cpu" in milliseconds since the stamp.
void PrintSince(const char* key, const Stamp& since) {
    Stamp now = Now();
    std::printf("%s %.3f\n%s_cpu %.3f\n", key, (now.wall - since.wall) * 1e3, key,
                (now.cpu - since.cpu) * 1e3);
}

// Groups nested three levels deep; each group's weight decides how many contacts it gets, so
// that a few groups are large and many are small.
struct WeightedGroup {
    _CGroup* pGroup;
    double weight;
};

void BuildGroups(_CGroup& root, std::mt19937& rng, std::vector<WeightedGroup>& groups) {
    for (int a = 0; a < 12; ++a) {
        CString name;
        name.Format("%s%s", Pick(kCities, rng), kGroupWords[a % 8]);
        auto* pTop = new _CGroup(name);
        pTop->GetInfo().strCity = Pick(kCities, rng);
        root.AddSubgroup(pTop, FALSE, nullptr, TRUE, TRUE);
        groups.push_back({pTop, 1.0 / (a + 1)});
        int subs = (int)(rng() % 7);
        for (int b = 0; b < subs; ++b) {
            name.Format("%s%d班", kGroupWords[(a + b) % 8], b + 1);
            auto* pMid = new _CGroup(name);
            pTop->AddSubgroup(pMid, FALSE, nullptr, TRUE, TRUE);
            groups.push_back({pMid, 0.5 / (a + 1) / (b + 1)});
            int leaves = (int)(rng() % 4);
            for (int c = 0; c < leaves; ++c) {
                name.Format("%d组", c + 1);
                auto* pLeaf = new _CGroup(name);
                pMid->AddSubgroup(pLeaf, FALSE, nullptr, TRUE, TRUE);
                groups.push_back({pLeaf, 0.2 / (a + 1) / (c + 1)});
            }
        }
    }
}

CString MakeName(std::mt19937& rng) {
    CString name = Pick(kSurnames, rng);
    name += Pick(kGivenChars, rng);
    if (Chance(rng, 70))
        name += Pick(kGivenChars, rng);
    return name;
}

CString MakeMobile(std::mt19937& rng) {
    CString text;
    text.Format("1%02u%08u", 30 + (unsigned)(rng() % 60), (unsigned)(rng() % 100000000));
    return text;
}

CString MakePhone(std::mt19937& rng) {
    CString text;
    text.Format("0%u-%08u", 10 + (unsigned)(rng() % 900), (unsigned)(rng() % 100000000));
    return text;
}

CString MakeAddress(std::mt19937& rng) {
    CString text;
    text.Format("%s%s%u号%u室", Pick(kCities, rng), Pick(kStreets, rng),
                1 + (unsigned)(rng() % 300), 101 + (unsigned)(rng() % 1500));
    return text;
}

void FillPerson(_CPerson& person, std::mt19937& rng, int n) {
    int mobiles = 1 + (Chance(rng, 40) ? 1 : 0) + (Chance(rng, 10) ? 1 : 0);
    for (int i = 0; i < mobiles; ++i)
        person.SetFieldText(PF_MOBILE, MakeMobile(rng), FALSE, 0, "\n", "-");
    if (Chance(rng, 50))
        person.SetFieldText(PF_HOME_PHONE, MakePhone(rng), FALSE, 0, "\n", "-");
    if (Chance(rng, 55))
        person.SetFieldText(PF_OFFICE_PHONE, MakePhone(rng), FALSE, 0, "\n", "-");
    if (Chance(rng, 60)) {
        CString mail;
        mail.Format("user%d@%s", n, Pick(kMailHosts, rng));
        person.SetFieldText(PF_EMAIL, mail, FALSE, 0, "\n", "-");
    }
    if (Chance(rng, 25)) {
        CString mail;
        mail.Format("staff%d@corp.example.cn", n);
        person.SetFieldText(PF_WORK_EMAIL, mail, FALSE, 0, "\n", "-");
    }
    if (Chance(rng, 30)) {
        CString qq;
        qq.Format("%u", 10000 + (unsigned)(rng() % 900000000));
        person.SetFieldText(PF_QQ, qq, FALSE, 0, "\n", "-");
    }
    if (Chance(rng, 15))
        person.SetFieldText(PF_NICKNAME, CString("小") + Pick(kGivenChars, rng), FALSE, 0, "\n",
                            "-");
    person.SetFieldText(PF_SEX, Chance(rng, 50) ? "男" : "女", FALSE, 0, "\n", "-");
    if (Chance(rng, 60)) {
        person.SetFieldText(PF_HOME_PROVINCE, Pick(kProvinces, rng), FALSE, 0, "\n", "-");
        person.SetFieldText(PF_HOME_CITY, Pick(kCities, rng), FALSE, 0, "\n", "-");
        person.SetFieldText(PF_HOME_ADDRESS, MakeAddress(rng), FALSE, 0, "\n", "-");
        CString code;
        code.Format("%06u", 100000 + (unsigned)(rng() % 800000));
        person.SetFieldText(PF_HOME_POSTCODE, code, FALSE, 0, "\n", "-");
    }
    if (Chance(rng, 45)) {
        person.SetFieldText(PF_COMPANY, Pick(kCompanies, rng), FALSE, 0, "\n", "-");
        person.SetFieldText(PF_TITLE, Pick(kTitles, rng), FALSE, 0, "\n", "-");
        person.SetFieldText(PF_DEPARTMENT, Pick(kDepartments, rng), FALSE, 0, "\n", "-");
        person.SetFieldText(PF_WORK_ADDRESS, MakeAddress(rng), FALSE, 0, "\n", "-");
    }
    if (Chance(rng, 25)) {
        CString note;
        int lines = 1 + (int)(rng() % 3);
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                note += "\r\n";
            note += Pick(kNoteLines, rng);
        }
        person.SetFieldText(PF_NOTE, note, FALSE, 0, "\n", "-");
    }
    // Birthdays: solar with a year, solar without one, lunar month and day without a year, and
    // a lunar date with a year (kept as its solar date), reminded either way.
    int kind = (int)(rng() % 100);
    int month = 1 + (int)(rng() % 12), day = 1 + (int)(rng() % 28);
    int year = 1940 + (int)(rng() % 70);
    CBirthday& birthday = person.GetBirthday();
    if (kind < 40) {
        birthday.SetBirthday(year, month, day, FALSE, TRUE);
        birthday.SetRemindSolar(TRUE);
    } else if (kind < 55) {
        birthday.SetBirthday(-1, month, day, FALSE, TRUE);
        birthday.SetRemindSolar(TRUE);
    } else if (kind < 65) {
        birthday.SetBirthday(-1, month, day, FALSE, FALSE);
        birthday.SetShowLunar(TRUE);
        birthday.SetRemindLunar(TRUE);
    } else if (kind < 72) {
        birthday.SetBirthday(year, month, day, FALSE, FALSE);
        birthday.SetShowLunar(TRUE);
        birthday.SetRemindLunar(TRUE);
    }
}

void Generate(_CGroup& root, int count) {
    std::mt19937 rng(20240601);
    std::vector<WeightedGroup> groups;
    groups.push_back({&root, 0.3});
    BuildGroups(root, rng, groups);
    std::vector<double> weights;
    for (const WeightedGroup& g : groups)
        weights.push_back(g.weight);
    std::discrete_distribution<size_t> pickGroup(weights.begin(), weights.end());
    for (int n = 0; n < count; ++n) {
        auto* pPerson = new _CPerson(MakeName(rng), TRUE);
        FillPerson(*pPerson, rng, n);
        groups[pickGroup(rng)].pGroup->AddContent(pPerson, FALSE, nullptr, TRUE, TRUE);
    }
}

long StatusKiB(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0;
    char line[256];
    long value = 0;
    size_t keyLen = std::strlen(key);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == ':')
            value = std::atol(line + keyLen + 1);
    std::fclose(f);
    return value;
}

const DWORD kAllFields[kPersonGroupCount] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                             0xFFFFFFFF};

// Every hit of a search from the first contact to the last, the way the find bar steps: each
// call resumes at the item found last, so the caller steps past it first.
int CountFinds(_CGroup& root, LPCTSTR text, BOOL bInitials) {
    CSearchItemArray hits;
    int n = 0;
    for (CObject* p = root.FindFirst(text, kAllFields, 0, hits, TRUE, _CGroup::FIND_CONTACTS,
                                     bInitials, FALSE);
         p != nullptr; p = root.FindFirst(text, kAllFields, 0, hits, FALSE,
                                          _CGroup::FIND_CONTACTS, bInitials, FALSE)) {
        ++n;
        root.StepPastLastHit();
    }
    return n;
}

// Every hit at once, the way "find all" lists them (each result made as the list receives it).
int FindAll(_CGroup& root, LPCTSTR text, BOOL bInitials) {
    SFindCriteria criteria;
    criteria.nMode = bInitials ? SFindCriteria::MODE_INITIALS : SFindCriteria::MODE_TEXT;
    criteria.strText = text;
    for (int g = 0; g < kPersonGroupCount; ++g)
        criteria.personMasks[g] = kAllFields[g];
    CContactFinder finder(&root);
    int n = 0;
    finder.Find(criteria, TRUE, TRUE, [&](std::unique_ptr<SFindResult>) { ++n; });
    return n;
}

// The most contacts any one group holds itself.
int LargestGroup(const _CGroup& group) {
    int largest = group.GetContentCount(FALSE, TRUE);
    for (POSITION pos = group.GetFirstSubgroupPosition(); pos != nullptr;)
        largest = std::max(largest, LargestGroup(*group.GetNextGroup(pos)));
    return largest;
}

void CountBirthday(void* pContext, _CPerson*, const CBirthday&, int, int) {
    ++*static_cast<int*>(pContext);
}

// ---- Phases, each in its own process; each prints "key value" lines -------------------------

// Starts the peak resident memory (VmHWM) again from the memory resident now; false when the
// system does not allow it.
bool ResetPeakMemory() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

int PhaseSave(const CString& path, int count) {
    CSmsDoc doc;
    Generate(doc.GetRootGroup(), count);
    const long built = StatusKiB("VmRSS");
    std::printf("built_mib %.1f\n", built / 1024.0);
    const bool peakReset = ResetPeakMemory();
    Stamp t = Now();
    BOOL ok = doc.OnSaveDocument(path);
    PrintSince("save_ms", t);
    // What the save itself held above the book it saved.
    if (peakReset)
        std::printf("save_peak_mib %.1f\n", (StatusKiB("VmHWM") - built) / 1024.0);
    return ok ? 0 : 1;
}

int PhaseOpen(const CString& path) {
    long before = StatusKiB("VmRSS");
    CSmsDoc doc;
    Stamp t = Now();
    BOOL ok = doc.OnOpenDocument(path);
    PrintSince("open_ms", t);
    std::printf("book_mib %.1f\n", (StatusKiB("VmRSS") - before) / 1024.0);
    std::printf("peak_mib %.1f\n", StatusKiB("VmHWM") / 1024.0);
    std::printf("contacts %d\n", doc.GetRootGroup().GetContentCount(TRUE, TRUE));
    return ok ? 0 : 1;
}

int PhaseSearch(const CString& path) {
    CSmsDoc doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    _CGroup& root = doc.GetRootGroup();
    // No contact holds this text, so every field of every contact is looked at. The first pass
    // after opening also pays for whatever is prepared on first use; the second is what each
    // further key press costs.
    for (const char* key : {"text_first_pass_ms", "text_pass_ms"}) {
        Stamp t = Now();
        int n = CountFinds(root, "不存在的", FALSE);
        PrintSince(key, t);
        std::printf("text_pass_hits %d\n", n);
    }
    // No name has these initials (no reading starts with I, U or V).
    for (const char* key : {"initials_first_pass_ms", "initials_pass_ms"}) {
        Stamp t = Now();
        int n = CountFinds(root, "UV", TRUE);
        PrintSince(key, t);
        std::printf("initials_pass_hits %d\n", n);
    }
    // Passes with many hits, spread over small groups and groups of many thousand contacts: a
    // street and house number found in the address fields, and the initial of common surnames.
    std::printf("largest_group %d\n", LargestGroup(root));
    for (const char* key : {"findall_text_ms", "findall_text_again_ms"}) {
        Stamp t = Now();
        int n = FindAll(root, "人民路1", FALSE);
        PrintSince(key, t);
        std::printf("findall_text_hits %d\n", n);
    }
    {
        Stamp t = Now();
        int n = FindAll(root, "W", TRUE);
        PrintSince("findall_initials_ms", t);
        std::printf("findall_initials_hits %d\n", n);
        t = Now();
        n = CountFinds(root, "人民路1", FALSE);
        PrintSince("step_text_ms", t);
        std::printf("step_text_hits %d\n", n);
    }
    Stamp t;
    int n;
    // The first key press of a common name: 王 gives W.
    CSearchItemArray hits;
    t = Now();
    CObject* p = root.FindFirst("W", kAllFields, 0, hits, TRUE, _CGroup::FIND_CONTACTS, TRUE);
    PrintSince("first_hit_ms", t);
    t = Now();
    CObject* q = root.FindFirst("1", kAllFields, 0, hits, TRUE, _CGroup::FIND_CONTACTS, FALSE);
    PrintSince("first_text_hit_ms", t);
    t = Now();
    int calls = 0;
    n = root.EnumUpcomingBirthdays(CDate(2024, 6, 1), 30, _CGroup::BIRTHDAY_AS_REMINDED, &calls,
                                   CountBirthday);
    PrintSince("birthdays_ms", t);
    std::printf("birthdays %d\n", n);
    // The day-by-day birthday index the calendar shows, filed again after each change.
    t = Now();
    doc.RebuildBirthdayMaps();
    PrintSince("birthday_maps_ms", t);
    return p != nullptr && q != nullptr ? 0 : 1;
}

// A group filled one contact at a time in name order, the names coming in no order (as pasting
// or dropping contacts one by one places them).
int PhaseFill(int count) {
    std::mt19937 rng(7);
    std::vector<_CPerson*> persons;
    for (int n = 0; n < count; ++n)
        persons.push_back(new _CPerson(MakeName(rng), TRUE));
    _CGroup group("同学");
    Stamp t = Now();
    for (_CPerson* p : persons)
        group.AddContent(p, TRUE, nullptr, TRUE, TRUE);
    PrintSince("fill_ms", t);
    return 0;
}

// ---- The driver --------------------------------------------------------------------------------

std::string SelfPath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

// Runs one phase in a child process and collects its figures.
bool RunPhase(const std::string& self, const std::string& args,
              std::map<std::string, std::vector<double>>& figures) {
    std::string command = "'" + self + "' --phase " + args;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char key[64];
        double value = 0;
        if (std::sscanf(line, "%63s %lf", key, &value) == 2)
            figures[key].push_back(value);
    }
    return pclose(pipe) == 0;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--phase") == 0) {
        const CString path(argv[3]);
        if (std::strcmp(argv[2], "save") == 0 && argc >= 5)
            return PhaseSave(path, std::atoi(argv[4]));
        if (std::strcmp(argv[2], "open") == 0)
            return PhaseOpen(path);
        if (std::strcmp(argv[2], "search") == 0)
            return PhaseSearch(path);
        if (std::strcmp(argv[2], "fill") == 0)
            return PhaseFill(std::atoi(argv[3]));
        return 2;
    }
    const int count = argc >= 2 ? std::atoi(argv[1]) : 100000;
    const int runs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_addressbook [contacts] [runs]\n");
        return 2;
    }

    std::string dir = (std::filesystem::temp_directory_path() / "quillmar-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr)
        return 1;
    setenv("QUILLMAR_HOME", dir.c_str(), 1);
    setenv("QUILLMAR_CONFIG", dir.c_str(), 1);
    const std::string self = SelfPath();
    const std::string path = dir + "/bench.sms";

    std::map<std::string, std::vector<double>> figures;
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r)
        ok = RunPhase(self, "save '" + path + "' " + std::to_string(count), figures);
    for (int r = 0; r < runs && ok; ++r)
        ok = RunPhase(self, "open '" + path + "'", figures);
    for (int r = 0; r < runs && ok; ++r)
        ok = RunPhase(self, "search '" + path + "'", figures);
    if (!ok) {
        std::fprintf(stderr, "a phase failed\n");
        std::filesystem::remove_all(dir);
        return 1;
    }

    std::error_code ec;
    std::printf("address book: %d contacts (%.0f read back), %ju bytes, median of %d runs\n", count,
                Median(figures["contacts"]),
                (uintmax_t)std::filesystem::file_size(path, ec), runs);
    struct Line {
        const char* key;
        const char* label;
        const char* unit;
        double target;
    };
    // The targets are set at 100 000 contacts and grow with the book (linear growth), except that
    // a book of a million opens within 0.7 s and holds under 500 MiB. A save costs at most three
    // opens: 200 ms at 100 000 contacts.
    const double scale = std::max(1.0, count / 100000.0);
    const bool million = count >= 1000000;
    const Line lines[] = {
        {"built_mib", "book built in memory (resident)", "MiB", 0},
        {"save_ms", "save", "ms", 200 * scale},
        {"save_peak_mib", "save's own peak above the book", "MiB", 0},
        {"open_ms", "open", "ms", million ? 700 : 300 * scale},
        {"book_mib", "book in memory (resident)", "MiB", million ? 500 : 100 * scale},
        {"peak_mib", "peak of the opening process", "MiB", 0},
        {"text_first_pass_ms", "text search, first full pass", "ms", 10 * scale},
        {"text_pass_ms", "text search, full pass", "ms", 10 * scale},
        {"initials_first_pass_ms", "initials search, first full pass", "ms", 10 * scale},
        {"initials_pass_ms", "initials search, full pass", "ms", 10 * scale},
        {"findall_text_ms", "find all of a street, first", "ms", 20 * scale},
        {"findall_text_again_ms", "find all of a street, again", "ms", 20 * scale},
        {"findall_initials_ms", "find all by initials \"W\"", "ms", 20 * scale},
        {"step_text_ms", "the street stepped hit by hit", "ms", 20 * scale},
        {"first_hit_ms", "initials search, first hit of \"W\"", "ms", 1},
        {"first_text_hit_ms", "text search, first hit of \"1\"", "ms", 1},
        {"birthdays_ms", "birthdays of the next 30 days", "ms", 5 * scale},
        {"birthday_maps_ms", "birthdays filed by day for the calendar", "ms", 0},
    };
    std::printf("%-38s %9s %9s\n", "", "cpu", "wall");
    for (const Line& line : lines) {
        const double wall = Median(figures[line.key]);
        const auto cpuKey = std::string(line.key) + "_cpu";
        const bool timed = figures.count(cpuKey) != 0;
        const double cpu = timed ? Median(figures[cpuKey]) : wall;
        std::printf("%-38s %9.2f %9.2f %-3s", line.label, cpu, wall, line.unit);
        if (line.target > 0)
            std::printf(" (target %g %s: %s)", line.target, line.unit,
                        cpu < line.target ? "met" : "NOT MET");
        std::printf("\n");
    }
    // Filling a group in name order grows with the group: 50 000 contacts at most 5.5 times
    // 10 000.
    std::map<std::string, std::vector<double>> fills[2];
    for (int r = 0; r < runs && ok; ++r)
        for (int i = 0; i < 2 && ok; ++i)
            ok = RunPhase(self, std::string("fill ") + (i == 0 ? "10000" : "50000"), fills[i]);
    if (ok) {
        const double small = Median(fills[0]["fill_ms_cpu"]), large = Median(fills[1]["fill_ms_cpu"]);
        std::printf("%-38s %9.2f %9.2f ms\n", "group filled in name order, 10 000", small,
                    Median(fills[0]["fill_ms"]));
        std::printf("%-38s %9.2f %9.2f ms\n", "group filled in name order, 50 000", large,
                    Median(fills[1]["fill_ms"]));
        std::printf("%-38s %9.2f           (target 5.5: %s)\n", "  growth from 10 000 to 50 000",
                    large / small, large / small <= 5.5 ? "met" : "NOT MET");
    }
    std::printf("(%.0f birthdays listed, %.0f text hits, %.0f initials hits; find all: %.0f and "
                "%.0f hits, %.0f stepped; largest group %.0f contacts)\n",
                Median(figures["birthdays"]), Median(figures["text_pass_hits"]),
                Median(figures["initials_pass_hits"]), Median(figures["findall_text_hits"]),
                Median(figures["findall_initials_hits"]), Median(figures["step_text_hits"]),
                Median(figures["largest_group"]));
    std::filesystem::remove_all(dir, ec);
    return 0;
}
