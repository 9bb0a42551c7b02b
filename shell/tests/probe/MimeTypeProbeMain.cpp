// What Qt's MIME database makes of files, for the tests of the desktop's file types: run in the
// desktop folders the test chooses, it prints one type per file given, one a line, as
// QMimeDatabase::mimeTypeForFile finds it with the first argument's mode ("extension": by the
// name alone, which need not exist; "default": by name and contents).
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QMimeDatabase::MatchMode mode = std::strcmp(argv[1], "extension") == 0
                                              ? QMimeDatabase::MatchExtension
                                              : QMimeDatabase::MatchDefault;
    QMimeDatabase db;
    for (int i = 2; i < argc; ++i)
        std::printf("%s\n",
                    qPrintable(db.mimeTypeForFile(QString::fromUtf8(argv[i]), mode).name()));
    return 0;
}
