// The e-mail views on a large box: `bench_mail_ui [mails]` fills one inbox with that many mails of
// 2 to 20 KB and prints the time to list them (from the record database, as after a start, and
// again from the cache; medians of a few), to sort them by each column (from the listed order,
// medians of three) beside a plain sort of the subjects' collation keys, to paint one page of the
// list, and to take a dropped folder of 2 000 files of 20 extensions into the compose frame's
// attachment list. Without an argument it runs at 10 000, 40 000, 50 000 and 100 000 mails, each in
// a fresh process, three rounds of the sizes in turn, and prints how listing grows from 10 000 to
// 40 000 mails and how each column's sort grows from 10 000 to 100 000 (by the rounds' medians).
// Targets: listing 1 s up to 10 000 mails and 2.5 s for 50 000, growing linearly (40 000 at most
// 4.5 times 10 000); sorting by date 0.5 s for 10 000, linearly; sorting by subject at most 3 times
// the plain sort, and every column's sort growing at most 13 times from 10 000 to 100 000 mails (a
// sort's own growth is about 12.5); a page painted in 16 ms; the dropped folder taken in 1 s.
// Storing syncs each mail to disk, so filling 100 000 on a disk takes minutes; the mails are
// therefore stored in /dev/shm, a file system in memory, unless TMPDIR names another place. The
// listing reads the same either way (from the page cache, where the mails just written are).
#include "core/QuillmarBaseDoc.h"
#include "mail/EmailAccount.h"
#include "mail/EmailMessage.h"
#include "mail/ui/EmailViews.h"
#include "mail/ui/FileListCtrl.h"
#include "platform/base/Collate.h"
#include "platform/gui/MessageBox.h"
#include "ui/bench/GuiBench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void ListBox(CQuillmarBaseDoc& doc, CEmailBox* pBox) {
    SetDocCurrentBox(&doc, pBox);
    doc.UpdateAllViews(nullptr);
}

// The listing target: 1 s up to 10 000 mails, 2.5 s for 50 000, linear beyond.
double ListTarget(int count) {
    return std::max(1.0, 2.5 * count / 50000);
}

// Where the mails are stored: TMPDIR when it is set, else the file system in memory when there
// is one.
QString HomeTemplate() {
    const QFileInfo shm("/dev/shm");
    const QString base = qEnvironmentVariableIsEmpty("TMPDIR") && shm.isDir() && shm.isWritable()
                             ? QString("/dev/shm")
                             : QDir::tempPath();
    return base + "/bench_mail_ui-XXXXXX";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The list's columns by the names their figures are reported under.
const char* const kColumnKeys[CEmailListView::ColumnCount] = {
    "state", "importance", "correspondent", "read", "subject", "junk", "date", "size"};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        SizedFigures figures;
        if (!RunAtSizes({10000, 40000, 50000, 100000}, figures, 3))
            return 1;
        PrintGrowth("listing from the database", figures, "list", 10000, 40000, 4.5);
        for (const char* column : kColumnKeys) {
            const std::string key = std::string("sort-") + column;
            const std::string what = std::string("sorting by ") + column;
            PrintGrowth(what.c_str(), figures, key.c_str(), 10000, 100000, 13);
        }
        PrintGrowth("the plain sort of the subjects' keys", figures, "plain-sort", 10000, 100000,
                    0);
        const double subject = figures["sort-subject"][100000],
                     plain = figures["plain-sort"][100000];
        if (plain > 0)
            std::printf("sorting 100000 mails by subject takes %.2f times the plain sort "
                        "(target at most 3: %s)\n",
                        subject / plain, subject <= 3 * plain ? "met" : "NOT MET");
        return 0;
    }
    const int count = std::atoi(argv[1]);
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_mail_ui [mails]\n");
        return 2;
    }
    QTemporaryDir home(HomeTemplate());
    if (!home.isValid()) {
        std::printf("could not make a folder for the mails\n");
        return 1;
    }
    qputenv("QUILLMAR_HOME", home.path().toUtf8());
    qputenv("QUILLMAR_CONFIG", home.path().toUtf8());
    StartGuiBenchmark();
    AfxSetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
    const CString folder = AfxFromQt(home.path() + "/account");
    auto t = std::chrono::steady_clock::now();
    {
        CEmailAccount account;
        if (!account.Create(folder)) {
            std::printf("could not make the account\n");
            return 1;
        }
        CString text, subject, name, recipient;
        for (int i = 0; i < count; ++i) {
            auto* m = new CEmailMessage;
            m->SetState(3);
            // Every column has something to sort: unread and junk marks, importances, a few
            // hundred correspondents.
            DWORD flags = 0;
            if (i % 3 == 0)
                flags |= CMessageBase::FLAG_UNREAD;
            if (i % 11 == 0)
                flags |= CEmailListView::FLAG_JUNK;
            m->SetFlags(flags);
            m->SetImportance(i % 4);
            subject.Format("第%d封邮件：季度报告与会议安排", i);
            m->m_strSubject = subject;
            name.Format("王五%d", (i * 131) % 997);
            m->m_sender.m_strName = name;
            m->m_sender.m_strAddress = "wang@example.com";
            recipient.Format("李四%d <li@example.com>", (i * 71) % 503);
            m->AddRecipients(recipient, CEmailMessage::KIND_TO);
            m->SetTime(CTime(2020, 1, 1, 0, 0, 0) + CTimeSpan(0, 0, (i * 7919) % 500000, 0));
            const int size = 2048 + (i * 1543) % (18 * 1024);
            text = CString('x', size);
            m->SetText(text);
            if (!account.SaveMessage(m)) {
                std::printf("could not store mail %d\n", i);
                return 1;
            }
            account.Uncache(m->GetRecordId(), TRUE);
        }
    }
    std::printf("%d mails: stored in %.1f s under %s\n", count, Seconds(t),
                qPrintable(QFileInfo(home.path()).absolutePath()));

    CQuillmarBaseDoc doc;
    doc.m_bAutoDelete = FALSE;
    CWnd host;
    host.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
    CCreateContext context;
    context.m_pCurrentDoc = &doc;
    auto* view = new CEmailSplitView;
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 700), &host,
                 AFX_IDW_PANE_FIRST, &context);
    view->OnInitialUpdate();
    CEmailListView* list = view->GetEmailList();

    // Each listing from the database opens the account afresh, as a start of the program does;
    // the median of three is printed.
    std::unique_ptr<CEmailAccount> account;
    CEmailBox* inbox = nullptr;
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        if (account != nullptr) {
            SetDocCurrentBox(&doc, nullptr);
            doc.UpdateAllViews(nullptr);
        }
        account = std::make_unique<CEmailAccount>();
        if (!account->Open(folder))
            return 1;
        inbox = account->FindBox(0);
        t = std::chrono::steady_clock::now();
        ListBox(doc, inbox);
        times.push_back(Seconds(t));
        if (list->List().GetItemCount() != count) {
            std::printf("listed %d mails\n", list->List().GetItemCount());
            return 1;
        }
    }
    double seconds = Median(times);
    ReportFigure("list", seconds);
    std::printf("list %d mails of 2-20 KB, loaded from the database: %.3f s", count, seconds);
    PrintTarget(seconds, ListTarget(count), "s");
    times.clear();
    for (int round = 0; round < 5; ++round) {
        SetDocCurrentBox(&doc, nullptr);
        doc.UpdateAllViews(nullptr);
        t = std::chrono::steady_clock::now();
        ListBox(doc, inbox);
        times.push_back(Seconds(t));
    }
    seconds = Median(times);
    std::printf("list them again from the cache: %.3f s", seconds);
    PrintTarget(seconds, ListTarget(count), "s");

    // Each column's sort starts from the listed order (no sort column, as after listing).
    double subjectSort = 0;
    for (int column = 0; column < CEmailListView::ColumnCount; ++column) {
        times.clear();
        for (int round = 0; round < 3; ++round) {
            list->SortItems(-1, TRUE);
            t = std::chrono::steady_clock::now();
            list->SortItems(column, TRUE);
            times.push_back(Seconds(t));
        }
        seconds = Median(times);
        ReportFigure((std::string("sort-") + kColumnKeys[column]).c_str(), seconds);
        std::printf("sort %d mails by %s: %.3f s", count, kColumnKeys[column], seconds);
        if (column == 6)
            PrintTarget(seconds, 0.5 * std::max(1.0, count / 10000.0), "s");
        else
            std::printf("\n");
        if (column == 4)
            subjectSort = seconds;
    }
    // The yardstick: std::sort of the subjects' collation keys, taken in the listed order.
    list->SortItems(-1, TRUE);
    std::vector<std::string> subjects;
    subjects.reserve((size_t)count);
    for (int i = 0; i < list->List().GetItemCount(); ++i)
        if (auto* pMail = dynamic_cast<CEmailMessage*>(list->GetMessageAt(i)))
            subjects.push_back(GbkCollationKey(pMail->GetText(CEmailMessage::FIELD_SUBJECT)));
    times.clear();
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> keys = subjects;
        t = std::chrono::steady_clock::now();
        std::sort(keys.begin(), keys.end());
        times.push_back(Seconds(t));
    }
    seconds = Median(times);
    ReportFigure("plain-sort", seconds);
    std::printf("plain std::sort of the %d subjects' collation keys: %.3f s; sorting by subject "
                "takes %.2f times that (target at most 3: %s)\n",
                count, seconds, subjectSort / seconds,
                subjectSort <= 3 * seconds ? "met" : "NOT MET");

    QWidget* w = list->List().GetWidget();
    w->grab(); // fonts and pictures made once
    const int rounds = 20;
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        w->grab();
    const double paintMs = Seconds(t) * 1000 / rounds;
    std::printf("paint one page of the list: %.1f ms", paintMs);
    PrintTarget(paintMs, 16, "ms");
    if (count != 10000) {
        host.DestroyWindow();
        account.reset();
        return 0;
    }

    // 2 000 files of 20 extensions in 20 folders.
    const QString drop = home.path() + "/drop";
    static const char* const kExtensions[] = {"txt", "doc", "pdf", "png", "jpg", "zip", "xls",
                                              "ppt", "html", "xml", "csv", "mp3", "wav", "c",
                                              "h", "py", "json", "rtf", "gif", "tar"};
    for (int i = 0; i < 2000; ++i) {
        const QString sub = drop + QString("/f%1").arg(i % 20);
        QDir().mkpath(sub);
        QFile f(sub + QString("/file%1.%2").arg(i).arg(kExtensions[i % 20]));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    CFileListCtrl files;
    files.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &host, 1203);
    t = std::chrono::steady_clock::now();
    files.AddPath(AfxFromQt(drop));
    seconds = Seconds(t);
    std::printf("take a dropped folder of 2 000 files (20 extensions), %d files, %d icons: %.3f s",
                files.GetItemCount(), files.GetCachedIconCount(), seconds);
    PrintTarget(seconds, 1, "s");
    files.DestroyWindow();
    host.DestroyWindow();
    account.reset();
    return 0;
}
