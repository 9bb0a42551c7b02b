#include "platform/gui/CommonDialogs.h"

#include "platform/base/OsPath.h"
#include "platform/gui/Dc.h"
#include "platform/gui/DocManager.h"
#include "platform/gui/RichEditCtrl.h"
#include "platform/gui/WinApp.h"
#include "platform/gui/WndPrivate.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QPixmap>
#include <QStringListModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

namespace {

DWORD g_lastError = 0;

// The file-name part of a path (after the last separator).
int NameStart(const CString& path) {
    return std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1;
}

QWidget* ParentWidget(CWnd* parent) {
    CWnd* top = AfxDialogOwner(parent);
    return top ? top->GetWidget() : nullptr;
}

// The file dialog's size and date columns in the program's locale. Qt's file model writes them
// in the system's, which is whatever LANG says (English under LANG=C) in a dialog that is
// otherwise Chinese; everything else passes through unchanged, sorting included.
class ProgramLocaleColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            // A folder has no size to show.
            if (files->isDir(source))
                return QIdentityProxyModel::data(index, role);
            return QLocale().formattedDataSize(files->size(source));
        case kDateColumn: {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat)
                                      : QString();
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

// Qt gives the detail view's date column the width of an English sample date; the program's
// dates are wider and would be cut short.
void FitDateColumn(QFileDialog& dlg) {
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QString widest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    // The cell's own margins and the header's on either side.
    const int margins = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view) +
                        2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
    const int width = view->fontMetrics().horizontalAdvance(widest) + margins;
    QHeaderView* header = view->header();
    if (header->sectionSize(ProgramLocaleColumns::kDateColumn) < width)
        header->resizeSection(ProgramLocaleColumns::kDateColumn, width);
}

} // namespace

DWORD CommDlgExtendedError() {
    return g_lastError;
}

INT_PTR CCommonDialog::DoModal() {
    g_lastError = 0;
    m_nAnswer = IDCANCEL;
    // Read the test hook without taking it away.
    ModalDialogHook hook = AfxSetModalDialogHook(nullptr);
    AfxSetModalDialogHook(hook);
    if (hook) {
        hook(*this);
        return m_nAnswer;
    }
    CModalActivation activation;
    return RunQtDialog();
}

// ---- Files ----------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName) {
        strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
    }
    if (lpszFilter) {
        CString f = lpszFilter;
        // name|pattern pairs up to the empty pair at the end.
        int start = 0;
        while (start < f.GetLength()) {
            int bar1 = f.Find('|', start);
            if (bar1 < 0)
                break;
            int bar2 = f.Find('|', bar1 + 1);
            CString name = f.Mid(start, bar1 - start);
            CString pattern = bar2 < 0 ? f.Mid(bar1 + 1) : f.Mid(bar1 + 1, bar2 - bar1 - 1);
            if (name.IsEmpty())
                break;
            m_filters.emplace_back(name, pattern);
            if (bar2 < 0)
                break;
            start = bar2 + 1;
        }
        f.Replace('|', '\0');
        m_strFilter = f;
        m_ofn.lpstrFilter = m_strFilter;
        m_ofn.nFilterIndex = 1;
    }
}

void CFileDialog::Answer(const CStringArray& paths, DWORD nFilterIndex) {
    if (paths.IsEmpty())
        return;
    if (nFilterIndex)
        m_ofn.nFilterIndex = nFilterIndex;
    std::vector<CString> names;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        CString p = paths[i];
        // A save without an extension takes the default one.
        if (!m_bOpenFileDialog && !m_strDefExt.IsEmpty() && p.Mid(NameStart(p)).Find('.') < 0)
            p += "." + m_strDefExt;
        names.push_back(p);
    }
    // The text that goes into the buffer: one path, or folder \0 names \0\0.
    std::string text;
    if (names.size() > 1 && (m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
        CString dir = names[0].Left(std::max(NameStart(names[0]) - 1, 0));
        text.append((LPCTSTR)dir, (size_t)dir.GetLength());
        text += '\0';
        for (const CString& n : names) {
            CString name = n.Mid(NameStart(n));
            text.append((LPCTSTR)name, (size_t)name.GetLength());
            text += '\0';
        }
    } else {
        text.append((LPCTSTR)names[0], (size_t)names[0].GetLength());
        text += '\0';
    }
    text += '\0';
    if (text.size() > m_ofn.nMaxFile) {
        // Too small: the size needed goes in the first two bytes, as the system reports it.
        g_lastError = FNERR_BUFFERTOOSMALL;
        m_nAnswer = IDCANCEL;
        if (m_ofn.nMaxFile >= 2) {
            WORD need = (WORD)std::min<size_t>(text.size(), 0xFFFF);
            memcpy(m_ofn.lpstrFile, &need, 2);
        }
        return;
    }
    memcpy(m_ofn.lpstrFile, text.data(), text.size());
    CString first = names[0];
    m_ofn.nFileOffset = (WORD)NameStart(first);
    int dot = first.ReverseFind('.');
    m_ofn.nFileExtension = dot >= m_ofn.nFileOffset ? (WORD)(dot + 1) : 0;
    m_nAnswer = IDOK;
}

INT_PTR CFileDialog::RunQtDialog() {
    QFileDialog dlg(ParentWidget(m_pParentWnd));
    dlg.setProxyModel(new ProgramLocaleColumns(&dlg));
    FitDateColumn(dlg);
    dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpenFileDialog)
        dlg.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                             : QFileDialog::ExistingFile);
    if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT))
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const auto& f : m_filters) {
        CString patterns = f.second;
        patterns.Replace(';', ' ');
        // Qt reads the patterns from the brackets at the end of the name; a name that already
        // ends with them ("通讯录文件 (*.sms)") shows them once.
        QString name = AfxToQt(f.first).trimmed();
        QString given = "(" + AfxToQt(f.second) + ")";
        if (name.endsWith(given))
            name = name.left(name.size() - given.size()).trimmed();
        filters << name + " (" + AfxToQt(patterns) + ")";
    }
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        int idx = (int)m_ofn.nFilterIndex - 1;
        if (idx >= 0 && idx < filters.size())
            dlg.selectNameFilter(filters[idx]);
    }
    if (m_ofn.lpstrInitialDir)
        dlg.setDirectory(QString::fromStdString(OsPathFromProgramPath(m_ofn.lpstrInitialDir)));
    if (m_szFileName[0])
        dlg.selectFile(QString::fromStdString(OsPathFromProgramPath(m_szFileName)));
    if (!m_strDefExt.IsEmpty())
        dlg.setDefaultSuffix(AfxToQt(m_strDefExt));
    // The caller's caption replaces the dialog's own ("打开", "另存为").
    if (m_ofn.lpstrTitle != nullptr && m_ofn.lpstrTitle[0] != '\0')
        dlg.setWindowTitle(AfxToQt(m_ofn.lpstrTitle));
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    CStringArray paths;
    for (const QString& f : dlg.selectedFiles())
        paths.Add(ProgramPathFromOsPath(f.toStdString()));
    Answer(paths, (DWORD)filters.indexOf(dlg.selectedNameFilter()) + 1);
    return m_nAnswer;
}

POSITION CFileDialog::GetStartPosition() const {
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? (POSITION)m_ofn.lpstrFile : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const char* p = (const char*)pos;
    if (!p)
        return CString();
    const char* buf = m_ofn.lpstrFile;
    const char* afterFirst = buf + strlen(buf) + 1;
    bool multi = *afterFirst != 0;
    if (!multi) {
        pos = nullptr;
        return CString(buf);
    }
    if (p == buf)
        p = afterFirst; // the first string is the folder
    CString name = p;
    const char* next = p + strlen(p) + 1;
    pos = *next ? (POSITION)next : nullptr;
    CString dir = buf;
    if (!dir.IsEmpty() && dir.Right(1) != "\\" && dir.Right(1) != "/")
        dir += "/";
    return dir + name;
}

CString CFileDialog::GetPathName() const {
    POSITION pos = GetStartPosition();
    return GetNextPathName(pos);
}

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    return path.Mid(NameStart(path));
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

// ---- Colour ---------------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
    m_cc.lStructSize = sizeof m_cc;
    m_cc.rgbResult = clrInit;
    m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
}

void CColorDialog::Answer(COLORREF clr) {
    m_cc.rgbResult = clr;
    m_nAnswer = IDOK;
}

INT_PTR CColorDialog::RunQtDialog() {
    COLORREF c = m_cc.rgbResult;
    QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)),
                                           ParentWidget(m_pParentWnd));
    if (!chosen.isValid())
        return IDCANCEL;
    Answer(RGB(chosen.red(), chosen.green(), chosen.blue()));
    return m_nAnswer;
}

// ---- Font -----------------------------------------------------------------------------------

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
    m_cf.lStructSize = sizeof m_cf;
    m_cf.Flags = dwFlags;
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

CFontDialog::CFontDialog(const CHARFORMAT2& cf, DWORD dwFlags, CDC*, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
    m_cf.lStructSize = sizeof m_cf;
    m_cf.Flags = dwFlags | CF_INITTOLOGFONTSTRUCT;
    m_cf.lpLogFont = &m_lf;
    // The effects of the first character stand for a selection that differs; the mask remembers
    // what really holds for all of it. A face that differs is none.
    if (cf.dwMask & CFM_FACE) {
        std::memcpy(m_lf.lfFaceName, cf.szFaceName, LF_FACESIZE);
        m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    m_lf.lfCharSet = cf.bCharSet;
    m_lf.lfPitchAndFamily = cf.bPitchAndFamily;
    m_lf.lfWeight = (cf.dwEffects & CFE_BOLD) ? 700 : 400;
    m_lf.lfItalic = (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
    m_lf.lfUnderline = (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    m_lf.lfStrikeOut = (cf.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) {
        m_cf.iPointSize = (INT)(cf.yHeight / 2); // twips to tenths of a point
        m_lf.lfHeight = -(LONG)((cf.yHeight * 96 + 720) / 1440);
    }
    m_bAutoColor = (cf.dwEffects & CFE_AUTOCOLOR) ? TRUE : FALSE;
    m_cf.rgbColors = cf.crTextColor;
    m_dwInitialMask = cf.dwMask;
    m_lfInitial = m_lf;
    m_nInitialSize = m_cf.iPointSize;
    m_crInitial = m_cf.rgbColors;
    m_bInitialAutoColor = m_bAutoColor;
}

void CFontDialog::GetCharFormat(CHARFORMAT2& cf) const {
    cf = CHARFORMAT2{};
    cf.cbSize = sizeof cf;
    // Only what the user changed: what the dialog opened on stays as the text has it, be it
    // shared by the whole selection or not.
    auto give = [&cf](DWORD mask, bool changed) {
        if (changed)
            cf.dwMask |= mask;
        return changed;
    };
    if (m_lf.lfFaceName[0] != 0) {
        const bool changed = std::strcmp(m_lf.lfFaceName, m_lfInitial.lfFaceName) != 0;
        if (give(CFM_FACE, changed)) {
            std::memcpy(cf.szFaceName, m_lf.lfFaceName, LF_FACESIZE);
            // Another face is taken in whatever script it has.
            cf.dwMask |= CFM_CHARSET;
            cf.bCharSet = changed ? (BYTE)DEFAULT_CHARSET : m_lf.lfCharSet;
            cf.bPitchAndFamily = m_lf.lfPitchAndFamily;
        }
    }
    if (m_cf.iPointSize > 0 && give(CFM_SIZE, m_cf.iPointSize != m_nInitialSize))
        cf.yHeight = std::clamp<LONG>((LONG)m_cf.iPointSize * 2, 20, 32760);
    auto effect = [&](DWORD mask, DWORD bit, bool now, bool before) {
        if (give(mask, now != before) && now)
            cf.dwEffects |= bit;
    };
    // A style picked settles bold and italic, also where they differed across the text.
    auto style = [&](DWORD mask, DWORD bit, bool now, bool before) {
        if (give(mask, now != before || (m_bStyleChosen && !(m_dwInitialMask & mask))) && now)
            cf.dwEffects |= bit;
    };
    style(CFM_BOLD, CFE_BOLD, m_lf.lfWeight >= 700, m_lfInitial.lfWeight >= 700);
    style(CFM_ITALIC, CFE_ITALIC, m_lf.lfItalic != 0, m_lfInitial.lfItalic != 0);
    if (m_cf.Flags & CF_EFFECTS) {
        effect(CFM_UNDERLINE, CFE_UNDERLINE, m_lf.lfUnderline != 0, m_lfInitial.lfUnderline != 0);
        effect(CFM_STRIKEOUT, CFE_STRIKEOUT, m_lf.lfStrikeOut != 0, m_lfInitial.lfStrikeOut != 0);
        const bool changed = m_bAutoColor != m_bInitialAutoColor ||
                             (!m_bAutoColor && m_cf.rgbColors != m_crInitial);
        if (give(CFM_COLOR, changed)) {
            if (m_bAutoColor)
                cf.dwEffects |= CFE_AUTOCOLOR;
            else
                cf.crTextColor = m_cf.rgbColors;
        }
    }
}

void CFontDialog::Answer(const LOGFONT& lf, COLORREF clr) {
    m_lf = lf;
    LONG h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // Tenths of a point at 96 pixels per inch, rounded.
    m_cf.iPointSize = (INT)((h * 720 + 48) / 96);
    m_cf.rgbColors = clr;
    m_bAutoColor = FALSE;
    m_nAnswer = IDOK;
}

namespace {

// The colours the font dialog offers, as the desktop's classic font dialog did.
struct NamedColour {
    const char* name;
    COLORREF colour;
};
const NamedColour kFontColours[] = {
    {"黑色", RGB(0, 0, 0)},         {"栗色", RGB(128, 0, 0)},     {"绿色", RGB(0, 128, 0)},
    {"橄榄色", RGB(128, 128, 0)},   {"深蓝", RGB(0, 0, 128)},     {"紫色", RGB(128, 0, 128)},
    {"青色", RGB(0, 128, 128)},     {"灰色", RGB(128, 128, 128)}, {"银色", RGB(192, 192, 192)},
    {"红色", RGB(255, 0, 0)},       {"鲜绿", RGB(0, 255, 0)},     {"黄色", RGB(255, 255, 0)},
    {"蓝色", RGB(0, 0, 255)},       {"紫红", RGB(255, 0, 255)},   {"浅青", RGB(0, 255, 255)},
    {"白色", RGB(255, 255, 255)},
};

QIcon ColourSwatch(COLORREF c) {
    QPixmap swatch(16, 12);
    swatch.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    return QIcon(swatch);
}

// Adds the colour choice to the effects of Qt's font dialog (whose effects have none): the
// automatic colour first, then the named colours, and the colour of the text when it is none
// of them. Null when the dialog has no effects box to put it in.
QComboBox* AddColourChoice(QFontDialog& dlg, BOOL bAuto, COLORREF current) {
    QGroupBox* effects = nullptr;
    for (QGroupBox* box : dlg.findChildren<QGroupBox*>())
        if (!box->findChildren<QCheckBox*>().isEmpty() && box->layout() != nullptr)
            effects = box;
    if (effects == nullptr)
        return nullptr;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(AfxToQt("颜色(&C):"), effects);
    auto* combo = new QComboBox(effects);
    combo->setObjectName(QStringLiteral("quillmarColour"));
    label->setBuddy(combo);
    combo->addItem(AfxToQt("自动"), QVariant());
    int at = bAuto ? 0 : -1;
    for (const NamedColour& c : kFontColours) {
        if (!bAuto && c.colour == current)
            at = combo->count();
        combo->addItem(ColourSwatch(c.colour), AfxToQt(c.name), QVariant((uint)c.colour));
    }
    if (at < 0) {
        at = combo->count();
        combo->addItem(ColourSwatch(current), AfxToQt("自定义"), QVariant((uint)current));
    }
    combo->setCurrentIndex(at);
    row->addWidget(label);
    row->addWidget(combo, 1);
    if (auto* box = qobject_cast<QBoxLayout*>(effects->layout()))
        box->addLayout(row);
    else
        delete row;
    return combo;
}

// The styles the editor draws, in the order the style list offers them: a row's bit 1 is bold,
// its bit 2 italic. Every face is drawn in each of them, in a bold or slanted form of its own or
// one made from its regular form.
const char* const kEditorStyles[] = {"常规", "粗体", "倾斜", "粗偏斜体"};

int EditorStyleRow(bool bold, bool italic) {
    return (bold ? 1 : 0) + (italic ? 2 : 0);
}

// The sizes a family is drawn in: those of its regular form, or, for a family that has none (one of
// light and demi forms only), those of all its forms together.
QList<int> FamilySizes(const QString& family) {
    QList<int> sizes = QFontDatabase::pointSizes(family);
    if (!sizes.isEmpty())
        return sizes;
    for (const QString& style : QFontDatabase::styles(family))
        for (int points : QFontDatabase::pointSizes(family, style))
            if (!sizes.contains(points))
                sizes << points;
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// A family as the font database lists it, without the foundry it adds where several foundries
// make fonts of the same name ("C059 [UKWN]"): fonts of one name are one face to the text.
QString FamilyWithoutFoundry(const QString& listed) {
    const qsizetype open = listed.lastIndexOf(QLatin1String(" ["));
    return open > 0 && listed.endsWith(QLatin1Char(']')) ? listed.left(open) : listed;
}

// Shows in Qt's font dialog what the editor can draw and the style the text has, and its face or
// size blank for text that has no one face or size: the lists have no entry chosen and the boxes
// above them are empty. Each face is listed once by its own name, and every face offers the
// editor's four styles (a face of one regular style is drawn bold too, as Ctrl+B draws it), in
// place of the font database's names for the forms it happens to hold. The style shown is the
// text's, blank where the text has no one weight or slant; a face picked keeps the style shown.
// A blank size stays blank until the user picks a size (a face or style picked fills in the sizes
// with a size of the dialog's own, which is taken away again while no size was chosen).
class BlankChoices {
public:
    // bold and italic: the text's, each of them shared by the whole text or not.
    BlankChoices(QFontDialog& dlg, bool blankFace, bool blankSize, std::optional<bool> bold,
                 std::optional<bool> italic) {
        const auto edits = dlg.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        const auto lists = dlg.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
        // The dialog's face, style and size boxes and lists, in that order.
        if (edits.size() != 3 || lists.size() != 3)
            return;
        m_found = true;
        m_faceEdit = edits[0];
        m_faceList = lists[0];
        m_styleEdit = edits[1];
        m_styleList = lists[1];
        m_sizeEdit = edits[2];
        m_sizeList = lists[2];
        m_blankFace = blankFace;
        m_blankSize = blankSize;
        m_styleRow = bold && italic ? EditorStyleRow(*bold, *italic) : -1;
        m_sample = dlg.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
        // The sample is drawn in the style shown, whatever font the dialog made of its name.
        m_sampleStyle.owner = this;
        if (m_sample != nullptr)
            m_sample->installEventFilter(&m_sampleStyle);
        // What the user does to the style list is a style chosen; the row chosen is kept.
        QObject::connect(m_styleList, &QAbstractItemView::pressed, &m_styleKeys,
                         [this] { m_styleChosen = true; });
        m_styleKeys.chosen = &m_styleChosen;
        m_styleEdit->installEventFilter(&m_styleKeys);
        m_styleList->installEventFilter(&m_styleKeys);
        // The dialog has listed the sizes of the style picked when this is told (it hears of the
        // pick first): none, as the database has no style of that name. The family's go back.
        QObject::connect(m_styleList->selectionModel(), &QItemSelectionModel::currentChanged,
                         &m_styleKeys, [this](const QModelIndex& current) {
                             if (current.isValid() && ListsEditorStyles()) {
                                 m_styleRow = current.row();
                                 ShowFamilySizes(m_sizeEdit->text());
                                 StyleSample();
                             }
                         });
        // A face picked lists the styles the database has of it, of which the dialog chooses by
        // the name of the one shown; the dialog has done so when this is told (it hears of the
        // pick first): the editor's styles are listed again, the one shown kept.
        QObject::connect(m_faceList->selectionModel(), &QItemSelectionModel::currentChanged,
                         &m_styleKeys, [this](const QModelIndex& current) {
                             if (!current.isValid())
                                 return;
                             m_family = current.data().toString();
                             ShowEditorStyles();
                         });
        // Another writing system lists the families again, with their foundries, and the styles
        // of the one it shows.
        for (QComboBox* systems : dlg.findChildren<QComboBox*>(Qt::FindDirectChildrenOnly))
            QObject::connect(systems, &QComboBox::activated, &m_styleKeys, [this] {
                ListFamiliesOnce();
                m_family = m_faceList->currentIndex().data().toString();
                ShowEditorStyles();
            });
        ListFamiliesOnce();
        // With no face, the styles listed are those of whatever family the dialog fell back on.
        m_family = m_faceList->currentIndex().data().toString();
        ShowEditorStyles();
        if (blankFace) {
            m_faceList->setCurrentIndex(QModelIndex());
            m_faceEdit->clear();
        }
        m_faceShown = m_faceEdit->text();
        if (!blankSize) {
            m_sizeShown = m_sizeEdit->text();
            return;
        }
        ClearSize();
        // What the user does to the size box or list is a size chosen.
        QObject::connect(m_sizeEdit, &QLineEdit::textEdited, &m_keys,
                         [this] { m_sizeChosen = true; });
        QObject::connect(m_sizeList, &QAbstractItemView::pressed, &m_keys,
                         [this] { m_sizeChosen = true; });
        m_keys.chosen = &m_sizeChosen;
        m_sizeEdit->installEventFilter(&m_keys);
        m_sizeList->installEventFilter(&m_keys);
        // A face or style picked fills in a size again, the dialog's and no one's choice: once
        // the dialog is done with the pick, it goes.
        for (QListView* list : {m_faceList, m_styleList})
            QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, &m_keys,
                             [this] {
                                 QTimer::singleShot(0, &m_keys, [this] {
                                     if (!m_sizeChosen)
                                         ClearSize();
                                 });
                             });
    }
    // Something was shown blank: the face, or the size, or both.
    bool Any() const { return m_blankFace || m_blankSize; }
    // No style was picked: bold and italic stay as the text has them.
    bool KeepsStyle() const { return m_found && !m_styleChosen; }
    bool StyleChosen() const { return m_styleChosen; }
    // The face chosen, empty for none (the face shown, or a blank left so).
    QString ChosenFace() const {
        const QString text = m_faceEdit->text();
        return text == m_faceShown ? QString() : text;
    }
    // The size chosen in points, 0 for none: the size box's, as the dialog's font has no size
    // of its own while no face is chosen.
    int ChosenSize() const {
        const QString text = m_sizeEdit->text();
        if (m_blankSize ? !m_sizeChosen : text == m_sizeShown)
            return 0;
        return text.toInt();
    }

private:
    static QStringList EditorStyles() {
        QStringList names;
        for (const char* name : kEditorStyles)
            names << AfxToQt(name);
        return names;
    }
    bool ListsEditorStyles() const {
        auto* model = qobject_cast<QStringListModel*>(m_styleList->model());
        return model != nullptr && model->stringList() == EditorStyles();
    }
    // Lists each family once by its own name, the one shown kept.
    void ListFamiliesOnce() {
        auto* model = qobject_cast<QStringListModel*>(m_faceList->model());
        if (model == nullptr)
            return;
        QStringList once;
        for (const QString& listed : model->stringList()) {
            const QString family = FamilyWithoutFoundry(listed);
            if (!once.contains(family))
                once << family;
        }
        if (once == model->stringList())
            return;
        const QModelIndex current = m_faceList->currentIndex();
        const QString shown =
            current.isValid() ? FamilyWithoutFoundry(current.data().toString()) : QString();
        model->setStringList(once);
        // Chosen as the dialog chooses, so that its boxes, styles and sample follow.
        if (!shown.isEmpty())
            m_faceList->setCurrentIndex(model->index((int)once.indexOf(shown), 0));
    }
    // Lists the editor's styles, the one shown chosen or none, and the sizes of the family.
    void ShowEditorStyles() {
        auto* model = qobject_cast<QStringListModel*>(m_styleList->model());
        if (model == nullptr)
            return;
        const QString size = m_sizeEdit->text();
        model->setStringList(EditorStyles());
        if (m_styleRow >= 0) {
            // Chosen as the dialog chooses, so that its sample shows the style.
            m_styleList->setCurrentIndex(model->index(m_styleRow, 0));
        } else {
            const QSignalBlocker list(m_styleList);
            m_styleList->setCurrentIndex(QModelIndex());
            m_styleList->clearSelection();
            m_styleEdit->clear();
        }
        ShowFamilySizes(size);
    }
    // The dialog lists the sizes the database has of the style named: none of a name of the
    // editor's. The family's sizes are listed instead, and the size shown before stays.
    void ShowFamilySizes(const QString& size) {
        auto* model = qobject_cast<QStringListModel*>(m_sizeList->model());
        if (model == nullptr || m_family.isEmpty())
            return;
        QStringList sizes;
        for (int points : FamilySizes(m_family))
            sizes << QString::number(points);
        if (model->stringList() != sizes) {
            const QSignalBlocker list(m_sizeList->selectionModel());
            model->setStringList(sizes);
        }
        if (m_sizeEdit->text().isEmpty() && !size.isEmpty())
            m_sizeEdit->setText(size); // the dialog takes it as typed: its sample follows
        const QSignalBlocker list(m_sizeList->selectionModel());
        const qsizetype row = sizes.indexOf(m_sizeEdit->text());
        m_sizeList->setCurrentIndex(row >= 0 ? model->index((int)row, 0) : QModelIndex());
        if (row < 0)
            m_sizeList->clearSelection();
    }
    // Draws the sample in the style shown: the dialog makes its font of the style's name, which
    // names no form the database holds.
    void StyleSample() {
        if (m_sample == nullptr || m_styleRow < 0 || !ListsEditorStyles() ||
            !m_styleList->currentIndex().isValid())
            return;
        const bool bold = (m_styleRow & 1) != 0, italic = (m_styleRow & 2) != 0;
        QFont font = m_sample->font();
        if (font.bold() == bold && font.italic() == italic && font.styleName().isEmpty())
            return;
        // A style name would choose the form by its name alone.
        font.setStyleName(QString());
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        font.setItalic(italic);
        m_sample->setFont(font);
    }
    void ClearSize() {
        const QSignalBlocker edit(m_sizeEdit), list(m_sizeList);
        m_sizeEdit->clear();
        m_sizeList->setCurrentIndex(QModelIndex());
        m_sizeList->clearSelection();
    }
    // Keys in a box or its list choose what the box holds.
    struct Keys : QObject {
        bool* chosen = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod)
                *chosen = true;
            return QObject::eventFilter(o, e);
        }
    } m_keys, m_styleKeys;
    // The sample's font changed: it is given the style shown.
    struct SampleStyle : QObject {
        BlankChoices* owner = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::FontChange && owner != nullptr)
                owner->StyleSample();
            return QObject::eventFilter(o, e);
        }
    } m_sampleStyle;
    QLineEdit* m_faceEdit = nullptr;
    QListView* m_faceList = nullptr;
    QLineEdit* m_styleEdit = nullptr;
    QListView* m_styleList = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QListView* m_sizeList = nullptr;
    bool m_found = false; // the dialog is laid out as known
    bool m_blankFace = false;
    bool m_blankSize = false;
    bool m_sizeChosen = false;
    bool m_styleChosen = false;
    int m_styleRow = -1; // of the style shown among the editor's, -1 for none
    QLineEdit* m_sample = nullptr;
    QString m_family;                 // whose styles the style list holds
    QString m_faceShown, m_sizeShown; // as the boxes showed them at first
};

} // namespace

INT_PTR CFontDialog::RunQtDialog() {
    QFont initial;
    // The face the text is drawn in: a face that is not installed is shown as the family that
    // draws it.
    if (m_lf.lfFaceName[0])
        initial.setFamily(AfxDrawnFamily(AfxToQt(m_lf.lfFaceName)));
    if (m_cf.iPointSize > 0)
        initial.setPointSizeF(m_cf.iPointSize / 10.0);
    else if (m_lf.lfHeight)
        initial.setPixelSize((int)(m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight));
    initial.setBold(m_lf.lfWeight >= 700);
    initial.setItalic(m_lf.lfItalic != 0);
    initial.setUnderline(m_lf.lfUnderline != 0);
    initial.setStrikeOut(m_lf.lfStrikeOut != 0);
    QFontDialog dlg(initial, ParentWidget(m_pParentWnd));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    QComboBox* colour =
        (m_cf.Flags & CF_EFFECTS) ? AddColourChoice(dlg, m_bAutoColor, m_cf.rgbColors) : nullptr;
    // What the text does not share is shown blank until the user chooses it.
    const auto shared = [this](DWORD mask, bool value) {
        return (m_dwInitialMask & mask) ? std::optional<bool>(value) : std::nullopt;
    };
    BlankChoices blank(dlg, m_lf.lfFaceName[0] == 0, (m_dwInitialMask & CFM_SIZE) == 0,
                       shared(CFM_BOLD, m_lf.lfWeight >= 700),
                       shared(CFM_ITALIC, m_lf.lfItalic != 0));
    // What the dialog shows at first: a face it lacks is shown as the nearest it has, which is
    // no choice of the user's.
    const QFont shown = dlg.currentFont();
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QFont f = dlg.selectedFont();
    LOGFONT lf = m_lf;
    const QString face = blank.Any() ? blank.ChosenFace() : f.family();
    if (!face.isEmpty() && (blank.Any() || f.family() != shown.family())) {
        CString name = AfxFromQt(face);
        strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    INT size = m_cf.iPointSize;
    if (blank.Any()) {
        if (const int points = blank.ChosenSize(); points > 0) {
            size = points * 10;
            lf.lfHeight = -(LONG)((points * 96 + 36) / 72);
        }
    } else if (f.pointSizeF() > 0 && f.pointSizeF() != shown.pointSizeF()) {
        size = (INT)(f.pointSizeF() * 10 + 0.5);
        lf.lfHeight = -(LONG)(f.pointSizeF() * 96 / 72 + 0.5);
    } else if (f.pixelSize() > 0 && f.pixelSize() != shown.pixelSize()) {
        lf.lfHeight = -f.pixelSize();
        size = (INT)((f.pixelSize() * 720 + 48) / 96);
    }
    // Bold and italic change only with a style picked: the style shown (or a blank, where the
    // face has no style of the text's or the text has no one style) is no choice of the user's.
    // A style picked is taken as it is; in a dialog laid out otherwise than known, what differs
    // from what it showed at first.
    if (!blank.KeepsStyle()) {
        if (blank.StyleChosen() || f.bold() != shown.bold())
            lf.lfWeight = f.bold() ? 700 : 400;
        if (blank.StyleChosen() || f.italic() != shown.italic())
            lf.lfItalic = f.italic();
    }
    m_bStyleChosen = blank.StyleChosen();
    if (f.underline() != shown.underline())
        lf.lfUnderline = f.underline();
    if (f.strikeOut() != shown.strikeOut())
        lf.lfStrikeOut = f.strikeOut();
    const BOOL bAuto = colour != nullptr ? !colour->currentData().isValid() : m_bAutoColor;
    const COLORREF clr = colour != nullptr && !bAuto ? (COLORREF)colour->currentData().toUInt()
                                                     : m_cf.rgbColors;
    Answer(lf, clr);
    m_cf.iPointSize = size;
    m_bAutoColor = bAuto;
    return m_nAnswer;
}

// ---- The documents' file dialog -----------------------------------------------------------

BOOL AfxPromptForDocumentFile(CString& fileName, BOOL bOpen, CDocManager* pManager,
                              CDocTemplate* pTemplate) {
    CString filter, defExt;
    for (POSITION pos = pManager->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* tpl = pManager->GetNextDocTemplate(pos);
        if (pTemplate && tpl != pTemplate)
            continue;
        CString name, ext;
        if (!tpl->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty() ||
            !tpl->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty())
            continue;
        CString patterns = "*" + ext;
        patterns.Replace(";", ";*");
        filter += name + "|" + patterns + "|";
        if (defExt.IsEmpty())
            defExt = ext.Mid(1, ext.Find(';') < 0 ? ext.GetLength() : ext.Find(';') - 1);
    }
    filter += "所有文件 (*.*)|*.*||";
    CFileDialog dlg(bOpen, defExt.IsEmpty() ? nullptr : (LPCTSTR)defExt, fileName,
                    bOpen ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST
                          : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    filter, AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    fileName = dlg.GetPathName();
    return TRUE;
}
