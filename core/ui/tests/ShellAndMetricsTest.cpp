// Opening a file's folder with the desktop, and the scroll-bar sizes views lay themselves out by.
#include "platform/gui/tests/GuiTestSupport.h"

#include <QDir>
#include <QUrl>
#include <string>
#include <vector>

#include "core/SystemInformation.h"
#include "core/ui/OpenFolder.h"
#include "core/ui/ScrollBarSize.h"
#include "platform/base/OsPath.h"
#include "platform/gui/ShellServices.h"

namespace {

class OpenFolderTest : public ScriptedUserTest {
protected:
    QTemporaryDir tmp;
    std::vector<std::string> opened;
    bool answer = true;
    void SetUp() override {
        InstallScriptedUser(IDOK);
        AfxSetShellOpenHook([this](const std::string& url) {
            opened.push_back(url);
            return answer;
        });
    }
    void TearDown() override {
        AfxSetShellOpenHook(nullptr);
        RemoveScriptedUser();
    }
    // The program path of a name inside the temporary folder.
    CString Path(const QString& name) {
        return ProgramPathFromOsPath((tmp.path() + "/" + name).toStdString());
    }
    std::string FolderUrl(const QString& name) {
        return QUrl::fromLocalFile(tmp.path() + "/" + name)
            .toString(QUrl::FullyEncoded)
            .toStdString();
    }
};

} // namespace

TEST_F(OpenFolderTest, OpensTheFolderNeverTheFile) {
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QString::fromUtf8(u8"照片")));
    struct Row {
        CString path;
        bool result;
        std::string url; // empty: nothing handed to the desktop
    } rows[] = {
        {Path(QString::fromUtf8(u8"照片/a.jpg")), true, FolderUrl(QString::fromUtf8(u8"照片"))},
        // Only the folder has to exist: the file may be gone already.
        {Path(QString::fromUtf8(u8"照片/gone.exe")), true, FolderUrl(QString::fromUtf8(u8"照片"))},
        {Path("missing/a.jpg"), false, ""},
        {"a.jpg", false, ""}, // no folder part
        {"", false, ""},
    };
    for (const Row& r : rows) {
        opened.clear();
        EXPECT_EQ(OpenContainingFolder(r.path) != FALSE, r.result) << r.path.GetString();
        EXPECT_EQ(opened,
                  r.url.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.url})
            << r.path.GetString();
    }
    EXPECT_FALSE(OpenContainingFolder(nullptr));
}

// A desktop that opens nothing (no file manager) is a failure the user is told of, with the
// folder's path as the system writes it.
TEST_F(OpenFolderTest, ADesktopThatDoesNotOpenIsAFailureAndSaysSo) {
    answer = false;
    EXPECT_FALSE(OpenContainingFolder(Path("a.txt")));
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    const CString folder = ProgramPathFromOsPath(tmp.path().toStdString());
    EXPECT_EQ(shown[0].text, "无法打开文件夹 " + DisplayPathFromProgramPath(folder) + "。");
}

using ScrollBarSize = GuiTest;

TEST_F(ScrollBarSize, CarriesTheCorrection) {
    const int correction = CSystemInformation::Get().HasScrollBarCorrection() ? 1 : 0;
    // The program is made for a platform version that asks for it.
    EXPECT_EQ(correction, 1);
    EXPECT_EQ(GetVScrollBarWidth(), GetSystemMetrics(SM_CXVSCROLL) + correction);
    EXPECT_EQ(GetHScrollBarHeight(), GetSystemMetrics(SM_CYHSCROLL) + correction);
}
