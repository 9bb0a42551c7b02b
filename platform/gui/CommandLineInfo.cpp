/*
 * Turns a command line into a CCommandLineInfo and then acts on it. AfxParseCommandLine splits
 * either one string or main()'s arguments into words, and ParseWords decides for each word whether
 * it is a flag or a parameter. Each word goes to the virtual ParseParam, which marks whether it is
 * the last one. ParseParam fills the shell command, the startup flags and the file and printer
 * names. AfxProcessShellCommand then reads m_nShellCommand and carries it out through the document
 * manager or the application.
 */
#include "platform/gui/CommandLineInfo.h"

#include "platform/gui/DocManager.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Print.h"
#include "platform/gui/WinApp.h"

#include <cstring>
#include <strings.h>
#include <vector>

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    // Runs after every word but acts only when bLast is set, so the command can change only once
    // all words are in.
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam) {
    // Matching ignores case, so "PT" and "Pt" both mean FilePrintTo; an unknown flag leaves every
    // field unchanged.
    if (strcasecmp(pszParam, "pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (strcasecmp(pszParam, "p") == 0)
        m_nShellCommand = FilePrint;
    else if (strcasecmp(pszParam, "register") == 0 || strcasecmp(pszParam, "regserver") == 0)
        m_nShellCommand = AppRegister;
    else if (strcasecmp(pszParam, "unregister") == 0 || strcasecmp(pszParam, "unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (strcasecmp(pszParam, "dde") == 0)
        m_nShellCommand = FileDDE;
    else if (strcasecmp(pszParam, "embedding") == 0) {
        m_bShowSplash = FALSE;
        m_bRunEmbedded = TRUE;
    } else if (strcasecmp(pszParam, "automation") == 0) {
        m_bShowSplash = FALSE;
        m_bRunAutomated = TRUE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam) {
    // Printing to a printer takes three more words: printer, driver and port.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    // A file name with no command flag opens it: "a.txt" gives FileOpen, while "/p a.txt" stays
    // FilePrint.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

static void ParseWords(CCommandLineInfo& info, const std::vector<CString>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const char* w = words[i];
        // A lone "-" or "/" is no flag and is passed on as a parameter.
        BOOL flag = (w[0] == '-' || w[0] == '/') && w[1] != 0;
        // A path that starts with '/' is a file, not a flag: flags are single words of letters.
        if (flag && w[0] == '/' && strchr(w + 1, '/'))
            flag = FALSE;
        // A flag is passed without its leading character: "/p" arrives as "p".
        info.ParseParam(flag ? w + 1 : w, flag, i + 1 == words.size());
    }
}

void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, LPCTSTR lpCmdLine) {
    std::vector<CString> words;
    CString cur;
    // any records that a word has begun even if it is empty, so a bare "" still yields an empty
    // word; quotes only toggle grouping, so a"b c"d becomes the single word ab cd.
    bool quoted = false, any = false;
    // A null line is read as empty: no words, no ParseParam call, and the command stays FileNew.
    for (const char* p = lpCmdLine ? lpCmdLine : ""; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            any = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (any)
                words.push_back(cur);
            cur.Empty();
            any = false;
        } else {
            cur += *p;
            any = true;
        }
    }
    if (any)
        words.push_back(cur);
    ParseWords(rCmdInfo, words);
}

void AfxParseCommandLine(CCommandLineInfo& rCmdInfo, int argc, const char* const* argv) {
    std::vector<CString> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    ParseWords(rCmdInfo, words);
}

BOOL AfxProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    CDocManager* dm = AfxGetDocManager();
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        dm->OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return dm->OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        // Through the application, which knows the files its modules open themselves.
        CWinApp* app = AfxGetApp();
        // Opening through the application when there is one, else the document manager; a failed
        // open ends with FALSE before anything is printed.
        if (!(app ? app->OpenDocumentFile(rCmdInfo.m_strFileName)
                  : dm->OpenDocumentFile(rCmdInfo.m_strFileName)))
            return FALSE;
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        return FALSE;
    }
    case CCommandLineInfo::AppRegister:
        dm->RegisterShellFileTypes(TRUE);
        return FALSE;
    case CCommandLineInfo::AppUnregister:
        dm->UnregisterShellFileTypes();
        return FALSE;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
    // FileDDE and any unknown value do nothing and let startup continue.
    default:
        return TRUE;
    }
}
