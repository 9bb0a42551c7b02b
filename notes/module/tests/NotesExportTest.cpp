// A page as other programs read its export: LibreOffice, started on the exported file in the
// test's own folder with a profile of its own there, gives back the page's text whatever faces
// its lines were set in.
#include "notes/module/tests/NotesProgramFixture.h"
#include "notes/ui/FormatBar.h"
#include "notes/ui/NoteFrame.h"
#include "core/FileUtil.h"
#include "platform/base/Gbk.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/RtfFormat.h"

#include <QFont>
#include <QFontInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

class NotesExportTest : public NotesProgramFixture {
protected:
    // LibreOffice's conversion of a file in the test's folder into the given filter; the path of
    // what it wrote, empty when it failed or is not installed.
    std::string OfficeConvert(const std::string& input, const QString& filter, const char* ext) {
        const QString office = QStandardPaths::findExecutable("soffice");
        EXPECT_FALSE(office.isEmpty()) << "LibreOffice is installed by scripts/install-deps.sh";
        if (office.isEmpty())
            return {};
        const QString dir = QString::fromStdString(folders.dir.str());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir);
        p.start(office, {"-env:UserInstallation=file://" + dir + "/office-profile", "--headless",
                         "--convert-to", filter, "--outdir", dir, QString::fromStdString(input)});
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return {};
        std::string out = input.substr(0, input.rfind('.')) + "." + ext;
        return std::ifstream(out).good() ? out : std::string();
    }
    // LibreOffice's plain text of an RTF file, line by line.
    QStringList OfficeLines(const std::string& rtf) {
        const std::string txt = OfficeConvert(rtf, "txt:Text (encoded):UTF8", "txt");
        std::ifstream in(txt, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        QString text = QString::fromUtf8(bytes.data(), (int)bytes.size()).remove(QChar(0xFEFF));
        return text.remove('\r').split('\n', Qt::SkipEmptyParts);
    }
    // Selects the line of the page, as laid out.
    static void SelectLine(CWordPadView* editor, int line) {
        CRichEditCtrl& edit = editor->GetRichEditCtrl();
        const int from = edit.LineIndex(line);
        edit.SetSel(from, from + edit.LineLength(from));
    }
    // The face the format bar shows for the selection.
    static std::string FaceShown(CFormatBar& bar) {
        bar.SyncFromOwner(TRUE);
        CString face;
        bar.m_fontBox.GetWindowText(face);
        return GbkToUtf8(face.GetString());
    }
    static std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
};

// Faces from every path a face reaches a line by: the default one, the font dialog's, one typed
// into the format bar and a Latin face from the bar's list. Each is written with the character
// set of the GBK text under it, so LibreOffice reads every line as it was written; the format
// bar names the text's set for a face stored without one.
TEST_F(NotesExportTest, EveryFaceIsExportedWithTheCharacterSetOfItsText) {
    const char* lines[] = {"默认字体的一行", "对话框选的字体", "格式栏输入的字体",
                           "西文字体里的中文"};
    Open o = OpenPage(CString("{\\rtf1 ") + lines[0] + "\\par " + lines[1] + "\\par " + lines[2] +
                      "\\par " + lines[3] + "}");
    ASSERT_NE(o.editor, nullptr);
    auto* noteFrame = dynamic_cast<CNoteFrame*>(o.editor->GetParentFrame());
    ASSERT_NE(noteFrame, nullptr);
    CFormatBar& bar = noteFrame->GetFormatBar();
    // Faces as the font database lists them here (in the language fonts are matched for).
    auto listed = [](const char* family) {
        return AfxFromQt(QFontInfo(QFont(QString::fromUtf8(family))).family());
    };
    const CString chinese = listed("WenQuanYi Micro Hei");
    const CString mono = listed("WenQuanYi Micro Hei Mono");
    const CString latinEntry = "DejaVu Sans (西方)";
    ASSERT_GE(bar.m_fontBox.FindStringExact(-1, chinese + " (中文 GB2312)"), 0)
        << "a Chinese face listed in several scripts";
    ASSERT_GE(bar.m_fontBox.FindStringExact(-1, latinEntry), 0);

    // 字体...: another face chosen in the dialog.
    SelectLine(o.editor, 1);
    onDialog = [&](CDialog& d) {
        auto* dlg = dynamic_cast<CFontDialog*>(&d);
        ASSERT_NE(dlg, nullptr);
        LOGFONT lf = dlg->m_lf;
        std::strcpy(lf.lfFaceName, chinese);
        dlg->Answer(lf, dlg->m_cf.rgbColors);
        dlg->m_bAutoColor = TRUE;
    };
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_FORMAT_FONT);
    ForgetScript();
    SelectLine(o.editor, 1);
    EXPECT_STREQ(o.editor->GetCharFormatSelection().szFaceName, chinese);
    EXPECT_EQ(FaceShown(bar), GbkToUtf8((chinese + " (中文 GB2312)").GetString())) << "the text's set";

    // A face typed into the bar, and a Latin face's entry taken from its list.
    SelectLine(o.editor, 2);
    bar.m_fontBox.SetWindowText(mono);
    bar.ApplyFace();
    SelectLine(o.editor, 3);
    bar.m_fontBox.SetWindowText(latinEntry);
    bar.ApplyFace();
    SelectLine(o.editor, 3);
    EXPECT_STREQ(o.editor->GetCharFormatSelection().szFaceName, "DejaVu Sans");
    SelectLine(o.editor, 2);
    EXPECT_EQ(FaceShown(bar), GbkToUtf8((mono + " (中文 GB2312)").GetString()));

    const std::string rtf = OsPathOf("faces.rtf");
    ASSERT_TRUE(o.editor->ExportToFile(rtf.c_str(), SF_RTF));
    const QStringList read = OfficeLines(rtf);
    ASSERT_EQ(read.size(), 4) << read.join('|').toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read[i], QString::fromStdString(GbkToUtf8(lines[i]))) << i;
    // Our own import reads the same lines in the same faces.
    std::ifstream in(rtf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const RichTextDoc back = RtfRead(bytes.data(), bytes.size());
    ASSERT_EQ(back.paragraphs.size(), 4u);
    EXPECT_EQ(back.paragraphs[1].runs.at(0).format.face, chinese);
    EXPECT_EQ(back.paragraphs[3].runs.at(0).format.face, "DejaVu Sans");
    EXPECT_EQ(back.Text(),
              CString(lines[0]) + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3]);
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// Bulleted paragraphs are exported as word processors write them: the bullet level with its
// character and font, and the bullet as text for readers without lists. LibreOffice prints a
// bullet in front of each (it took the bare level for a "%"); our import keeps the bullets and
// shows no second one.
TEST_F(NotesExportTest, ExportedBulletsPrintAsBulletsElsewhereAndStayBulletsHere) {
    Open o = OpenPage("{\\rtf1 水果\\par 苹果\\par 香蕉\\par 完}");
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& edit = o.editor->GetRichEditCtrl();
    edit.SetSel(edit.LineIndex(1), edit.LineIndex(2) + 1);
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_BULLET);
    const std::string rtf = OsPathOf("bullets.rtf");
    ASSERT_TRUE(o.editor->ExportToFile(rtf.c_str(), SF_RTF));

    const std::string pdf = OfficeConvert(rtf, "pdf", "pdf");
    ASSERT_FALSE(pdf.empty());
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QStringList printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .remove('\f')
                                    .split(QRegularExpression("\\s*\n\\s*"), Qt::SkipEmptyParts);
    const QString all = printed.join('|');
    ASSERT_EQ(printed.size(), 4) << all.toStdString();
    EXPECT_EQ(printed[0], QString::fromUtf8(u8"水果"));
    const QRegularExpression apple(QString::fromUtf8(u8"^\u2022\\s*苹果$"));
    const QRegularExpression banana(QString::fromUtf8(u8"^\u2022\\s*香蕉$"));
    EXPECT_TRUE(apple.match(printed[1]).hasMatch()) << all.toStdString();
    EXPECT_TRUE(banana.match(printed[2]).hasMatch()) << all.toStdString();
    EXPECT_EQ(printed[3], QString::fromUtf8(u8"完"));
    EXPECT_FALSE(all.contains('%')) << all.toStdString();

    std::ifstream in(rtf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const RichTextDoc back = RtfRead(bytes.data(), bytes.size());
    ASSERT_EQ(back.paragraphs.size(), 4u);
    const bool bullets[] = {false, true, true, false};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(back.paragraphs[i].bullet, bullets[i]) << i;
    EXPECT_EQ(back.Text(), CString("水果\r\n苹果\r\n香蕉\r\n完")) << "no bullet as text too";
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// An export is written for others to read: a new file is made as any program's new file is (0666
// less the umask), and a file it replaces keeps the mode its owner gave it.
TEST_F(NotesExportTest, AnExportIsMadeUnderTheUmaskAndAReplacedOneKeepsItsMode) {
    Open o = OpenPage("{\\rtf1 共享的一页}");
    ASSERT_NE(o.editor, nullptr);
    {
        const test_folders::ScopedUmask mask(027);
        const std::pair<const char*, int> exports[] = {{"page.rtf", SF_RTF}, {"page.txt", SF_TEXT}};
        for (const auto& [name, format] : exports) {
            SCOPED_TRACE(name);
            const std::string path = OsPathOf(name);
            ASSERT_TRUE(o.editor->ExportToFile(path.c_str(), format));
            EXPECT_EQ(0640, test_folders::ModeOf(path));
            std::filesystem::permissions(path, std::filesystem::perms(0604),
                                         std::filesystem::perm_options::replace);
            ASSERT_TRUE(o.editor->ExportToFile(path.c_str(), format));
            EXPECT_EQ(0604, test_folders::ModeOf(path));
        }
    }
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// 导出文件 with a name typed without an extension writes a file of the format chosen, asks before
// replacing that file, and the message says where the file went.
TEST_F(NotesExportTest, ANameWithoutAnExtensionTakesTheFormatsAndTheMessageNamesThePath) {
    const test_folders::ScopedEnv home("HOME", folders.dir.str());
    const CString folder = DisplayPathFromProgramPath(ProgramPathFromOsPath(folders.dir.str()));
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    ASSERT_TRUE(CreateDirectoryPath(folder + "/v1.0", 1));
    struct Case {
        const char* typed;
        int format; // 0 RTF, 1 text
        const char* written;
    } cases[] = {
        {"草稿", 1, "草稿.txt"},  {"笔记", 0, "笔记.rtf"},   {"草稿.md", 1, "草稿.md"},
        {"提纲.", 1, "提纲.txt"}, {".草稿", 0, ".草稿.rtf"}, {"v1.0/草稿", 1, "v1.0/草稿.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        AnswerFileDialog(c.typed, c.format);
        shown.clear();
        o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
        const CString path = folder + "/" + c.written;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "恭喜您，导出成功！\n导出的文件：" + path)
            << GbkToUtf8(shown[0].text.GetString());
        std::ifstream in(OsPathFromProgramPath(path), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.rfind("{\\rtf", 0) == 0, c.format == 0) << bytes;
        EXPECT_NE(bytes.find(c.format == 0 ? "\\'be\\'c9" : "旧"), std::string::npos) << bytes;
        EXPECT_FALSE(std::ifstream(OsPathFromProgramPath(folder + "/" + c.typed)).good() &&
                     std::strcmp(c.typed, c.written) != 0)
            << "no file of the bare name";
    }
    // The file of the name with its extension exists (in the folder of the last export, which
    // the box offers): the question names it, and No keeps it.
    AnswerFileDialog("草稿", 1);
    answers = {IDNO};
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "文件 " + folder + "/v1.0/草稿.txt 已经存在。要替换它吗？");
    ForgetScript();
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

} // namespace
