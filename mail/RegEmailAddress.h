// One mailbox of a message: a display name, an address and a tag the mail code keeps but never
// reads.
#pragma once

#include "mail/KovPtrArray.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CArchive;

class CRegEmailAddress {
public:
    // DWORD tag and two empty strings.
    enum : int { MIN_STORED_SIZE = 6 };

    CRegEmailAddress() = default;
    // The text parsed as by Parse.
    explicit CRegEmailAddress(LPCTSTR lpszText) { Parse(lpszText); }

    // "name <address>", "\"name\" <address>" or a bare address. Without a "<" before a ">", or
    // with more text after the ">", the whole trimmed text is the address (one that cannot be
    // sent) and the name is empty: no typed text is left out. Brackets inside a quoted name do
    // not count; a name that is one quoted string loses its quotes and the backslashes of its
    // quoted pairs: `"王, \"喆\"" <w@example.com>` names 王, "喆".
    void Parse(LPCTSTR lpszText);
    // The name as given; the address parsed out of the text (its own name is dropped); tag 0.
    void Set(LPCTSTR lpszName, LPCTSTR lpszText);
    // The name, or the address when there is no name.
    CString GetDisplayText() const;
    // The address alone when there is no name (for mode 0 in angle brackets when it holds a ","
    // or ";" but no bracket or quote, so that it is read back whole); otherwise "name <address>"
    // with the name, its control characters left out, as B ('B') or Q ('Q') encoded words
    // labelled by what it holds (EncodeHeaderWords; the charset is not used), or as it stands
    // (0: the text a recipient field shows, so a name holding , ; " < > or a backslash, or with
    // blanks at its ends, is quoted to be parsed back whole); any other mode leaves the name out
    // (" <address>").
    CString Format(int nMode, LPCTSTR lpszCharset) const;
    // Tag, name, address.
    void Serialize(CArchive& ar);

    // The longest address an SMTP path holds: 256 bytes with its angle brackets.
    enum : int { MAX_ADDRESS_LENGTH = 254 };

    // An address that can stand in a header and an SMTP command: not empty, at most
    // MAX_ADDRESS_LENGTH bytes, and only printable ASCII other than blank, "<", ">", "," and ";"
    // in it.
    BOOL IsSendable() const;

    // Splits a recipient text at the "," and ";" that stand outside quoted names and angle
    // brackets, and after the ">" of a "name <address>" that more text follows, and adds one
    // parsed entry per non-empty piece; answers the number added.
    static int AddList(LPCTSTR lpszText, CKovPtrArray<CRegEmailAddress>& list);

    CString m_strName;
    CString m_strAddress;
    DWORD m_dwTag = 0;
};

// Whether the text is a whole mailbox address: one that can be sent (IsSendable), with a single
// "@" between a local part and a domain of non-empty dot-separated labels ("@example.com",
// "li@" and "li@example..com" are not).
BOOL IsMailboxAddress(const CString& address);
