// Folders handed to the desktop's own opener, which a program started under a real X server
// reaches (the offscreen platform has no opener at all).
#include "WmTestSupport.h"

#include "platform/gui/ShellServices.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class DesktopOpenerTest : public WmTest {};

// Where the desktop's tool cannot be asked whether a file manager is registered (no xdg-mime),
// a folder is still handed to the desktop's opener, which may well find one.
TEST_F(DesktopOpenerTest, AFolderGoesToTheOpenerWhenTheDesktopCannotBeAsked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.path() + "/bin", folder = dir.path() + QString::fromUtf8(u8"/文件夹"),
                  mark = dir.path() + "/opened";
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // Shell built-ins only: the PATH holds this folder alone.
        QFile opener(bin + "/xdg-open");
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + mark + "'\n").toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
    EXPECT_TRUE(QStandardPaths::findExecutable("xdg-mime").isEmpty());
    EXPECT_FALSE(QStandardPaths::findExecutable("xdg-open").isEmpty());
    const INT_PTR result =
        ShellExecute(nullptr, "open", AfxFromQt(folder), nullptr, nullptr, SW_SHOW);
    // The opener's line, once it is whole.
    QByteArray line;
    const bool ran = WaitFor([&] {
        QFile seen(mark);
        if (seen.open(QIODevice::ReadOnly))
            line = seen.readAll();
        return line.endsWith('\n');
    });
    qputenv("PATH", oldPath);
    EXPECT_EQ(SE_OPENED, result);
    ASSERT_TRUE(ran) << "the opener was never started";
    EXPECT_EQ(QUrl(QString::fromUtf8(line).trimmed()).toLocalFile(), folder);
}

} // namespace
