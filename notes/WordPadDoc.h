// A notebook file (".ntp"): the scrambled document file holding one tree of note groups and pages.
// The pages' rich text is stored as bytes; the editor that shows a page works on a copy of them.
#pragma once

#include "core/QuillmarBaseDoc.h"
#include "notes/NoteGroup.h"

class CWordPadDoc : public CQuillmarBaseDoc {
    DECLARE_DYNCREATE(CWordPadDoc)
public:
    CWordPadDoc();
    ~CWordPadDoc() override;

    // The version word, then the root group's tree, which ends the file: a file with bytes after
    // it does not load.
    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    // A file that does not start as the program's document files do is no notebook at all, nor
    // is an empty one; another kind of the program's documents is named. Only a file that starts
    // as a notebook does is cut short or damaged.
    CString GetLoadFailureReason(CException* e, LPCTSTR lpszPathName) const override;

    CNoteGroup& GetRootGroup() { return m_root; }

private:
    CNoteGroup m_root;
};

// Whether stored rich text holds what the editor cannot keep (embedded objects, pictures): such a
// page is shown but not rewritten, or they would be lost.
BOOL RtfHoldsObjects(const CString& rtf);

// The pictures and the objects (embedded documents, drawn shapes) of rich text, each counted
// once; any: the text holds one of them or a part of one.
struct RtfObjectCount {
    int pictures = 0;
    int objects = 0;
    bool any = false;
};
RtfObjectCount CountRtfObjects(const CString& rtf);
