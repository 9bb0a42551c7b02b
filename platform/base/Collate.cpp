#include "platform/base/Collate.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <unicode/ucol.h>

#include "platform/base/Gbk.h"

namespace {

// The collators are opened once, on first use, and never changed afterwards: ICU allows
// comparisons on one collator from several threads as long as nobody modifies it.
struct Collators {
    UCollator* exact = nullptr;
    UCollator* noCase = nullptr;
};

const Collators& GetCollators() {
    static Collators c;
    static std::once_flag once;
    std::call_once(once, [] {
        UErrorCode err = U_ZERO_ERROR;
        c.exact = ucol_open("zh", &err);
        if (U_FAILURE(err))
            c.exact = nullptr;
        err = U_ZERO_ERROR;
        c.noCase = ucol_open("zh", &err);
        if (U_FAILURE(err)) {
            c.noCase = nullptr;
        } else {
            // Case is told apart only at the third level, so comparing two levels ignores it.
            ucol_setStrength(c.noCase, UCOL_SECONDARY);
        }
    });
    return c;
}

int CompareWith(UCollator* coll, const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    // Identical bytes are equal under any collation; sorted insertion meets them all the time,
    // and converting both sides for ICU costs far more than the check.
    if (std::strcmp(a, b) == 0)
        return 0;
    if (!coll) { // no collation data: byte order is the only order left
        int r = std::strcmp(a, b);
        return (r > 0) - (r < 0);
    }
    // Sorting and sorted insertion compare names by the hundred thousand: both sides are
    // turned into UTF-8 in buffers this thread keeps, which ICU compares as they are.
    thread_local std::string ua, ub;
    ua.clear();
    ub.clear();
    AppendGbkAsUtf8(ua, a, std::strlen(a));
    AppendGbkAsUtf8(ub, b, std::strlen(b));
    UErrorCode err = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(coll, ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                         static_cast<int32_t>(ub.size()), &err);
    if (U_FAILURE(err)) { // not expected of well-formed UTF-8
        const int c = std::strcmp(a, b);
        return (c > 0) - (c < 0);
    }
    return r;
}

} // namespace

int GbkCollate(const char* a, const char* b) {
    return CompareWith(GetCollators().exact, a, b);
}

int GbkCollateNoCase(const char* a, const char* b) {
    return CompareWith(GetCollators().noCase, a, b);
}

std::string GbkCollationKey(const char* text) {
    text = text ? text : "";
    const UCollator* coll = GetCollators().exact;
    if (!coll)
        return text;
    // Keys are made by the hundred thousand for a sort: the text's UTF-16 form and the key are
    // made in buffers this thread keeps.
    thread_local std::u16string u;
    thread_local std::string key(256, '\0');
    u.clear();
    AppendGbkAsUtf16(u, text, std::strlen(text));
    const auto* src = reinterpret_cast<const UChar*>(u.data());
    const auto len = static_cast<int32_t>(u.size());
    for (;;) {
        const int32_t need = ucol_getSortKey(coll, src, len, reinterpret_cast<uint8_t*>(key.data()),
                                             static_cast<int32_t>(key.size()));
        // The key ends in a NUL that belongs to ICU's form, not to the order.
        if (need <= static_cast<int32_t>(key.size()))
            return key.substr(0, need > 0 ? (size_t)need - 1 : 0);
        key.resize((size_t)need);
    }
}
