/*
 * Stores and loads the sender account's records through CArchive. Each record passes its fields to
 * ExchangeAll in file order, so that call order is the file layout. Integers and flags go out as
 * DWORDs and strings through the archive's own operators. Loading puts unstored fields back at
 * their defaults and raises the receive interval to its minimum.
 */
#include "sms/SenderSettings.h"

#include <algorithm>

#include "platform/base/Archive.h"

namespace {

// Integers and flags are stored as DWORDs.
void Exchange(CArchive& ar, int& value) {
    // A negative value survives the round trip: -1 is written as 0xFFFFFFFF and read back as -1.
    if (ar.IsStoring()) {
        ar << (DWORD)value;
    } else {
        DWORD dw = 0;
        ar >> dw;
        value = (int)dw;
    }
}

void Exchange(CArchive& ar, CString& text) {
    if (ar.IsStoring())
        ar << text;
    else
        ar >> text;
}

// The comma fold runs left to right, which keeps fields in the order listed.
template <class... T> void ExchangeAll(CArchive& ar, T&... fields) {
    (Exchange(ar, fields), ...);
}

} // namespace

void SSenderMobileInfo::Serialize(CArchive& ar) {
    if (ar.IsLoading()) {
        // These two are not in the file, so loading resets them.
        m_nPhoneType = PHONE_CHINESE;
        m_strRemarks.Empty();
    }
    ExchangeAll(ar, m_strBrand, m_nNetwork, m_strModel, m_strMobileNumber);
}

void SSenderServers::Serialize(CArchive& ar) {
    ExchangeAll(ar, m_strSendServer, m_nSendPort, m_strRecvServer, m_nRecvPort, m_bRecvSameAsSend);
}

void SSenderRemoteAccount::Serialize(CArchive& ar) {
    ExchangeAll(ar, m_strUserId, m_strPassword, m_nServerAction, m_bAppendSignature,
                m_bAppendOwnNumber, m_strSignature);
}

void SSenderSendScheme::Serialize(CArchive& ar) {
    ExchangeAll(ar, m_nOptions, m_strGatewayLibrary);
}

int SSenderReceiveScheme::GetMinimumInterval() const {
    // Seconds give 5 and minutes give 1.
    return m_nIntervalUnit == UNIT_SECONDS ? 5 : 1;
}

void SSenderReceiveScheme::ApplyMinimumInterval() {
    // A stored 2 seconds becomes 5, and 0 minutes becomes 1.
    m_nInterval = std::max(m_nInterval, GetMinimumInterval());
}

void SSenderReceiveScheme::Serialize(CArchive& ar) {
    ExchangeAll(ar, m_bKeepServerCopy, m_bAutoReceive, m_nInterval, m_nIntervalUnit, m_bPlaySound,
                m_nSoundChoice, m_strSoundFile, m_nStoreNewIn);
    if (ar.IsLoading())
        ApplyMinimumInterval();
}

// The sub-records follow one another in this fixed order in the file.
void SSenderAccountRecord::Serialize(CArchive& ar) {
    m_person.Serialize(ar);
    m_mobile.Serialize(ar);
    m_servers.Serialize(ar);
    m_remote.Serialize(ar);
    m_send.Serialize(ar);
    m_receive.Serialize(ar);
}
