/*
 * Implements GDI-style pens, brushes, fonts, bitmaps, regions and device contexts on top of Qt
 * painting. A handle (HGDIOBJ__) holds one object's description; a CGdiObject either owns it or is
 * a wrapper that FromHandle makes on demand. DCs hold handles through counted GdiRef references,
 * so an object deleted while selected lives until its last DC lets go. A CDC draws through a
 * QPainter onto a QImage surface or a widget, and every drawing call first runs DcState::Prepare
 * to apply origin, clip, raster mode and the selected tools. CPaintDC and CClientDC pick the
 * painter and surface from the window's paint state.
 */
#include "platform/gui/Dc.h"

#include "platform/gui/Icon.h"
#include "platform/gui/Image.h"
#include "platform/gui/Wnd.h"
#include "platform/gui/WndPrivate.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CClientDC)

// ---- Drawing objects ------------------------------------------------------------------------

namespace {

// Decides which fields of a handle mean anything; FromHandle, GetObject and SelectObject switch on
// it to pick a wrapper class, a description or a DC slot.
enum class GdiKind { Pen, Brush, Font, Bitmap, Region };

} // namespace

// What a drawing-object handle points at.
struct HGDIOBJ__ {
    GdiKind kind;
    // Stock handles are made once by GetStockObject and shared: Attach never gives them an owner,
    // and both DeleteObject paths leave them alive.
    bool stock = false;
    LOGPEN pen{};
    LOGBRUSH brush{};
    // The picture of a BS_PATTERN brush, copied from the bitmap when the brush is made, so later
    // drawing into that bitmap does not reach the brush.
    QImage pattern;
    LOGFONT font{};
    // The font as Qt draws it, made from `font` and the application font it was made with.
    std::optional<QFont> qfont;
    // The application font the cached qfont was built from; AfxQFont builds the font again when
    // the application font has changed since.
    QFont qfontBase;
    QImage image;
    // Set only by CreateBitmap with one bit per pixel. The pixels are still 32-bit black and
    // white; the flag only tells StretchBlt to convert between mask and colour.
    bool mono = false;
    QRegion region;
    CGdiObject* owner = nullptr;   // the object that deletes the handle
    CGdiObject* wrapper = nullptr; // handed out by FromHandle when there is no owner
    // A DC still drawing with the object keeps it alive; a deletion waits for the last one.
    int uses = 0;
    // Set by Release while a DC still uses the handle; GdiRef::Drop deletes the handle when the
    // last use goes.
    bool deletePending = false;

    explicit HGDIOBJ__(GdiKind k) : kind(k) {}
    // The wrapper's m_hObject is cleared first so that the wrapper's own destructor finds no
    // handle and does not release this one a second time.
    ~HGDIOBJ__() {
        if (wrapper) {
            wrapper->m_hObject = nullptr;
            delete wrapper;
        }
    }
};

// Each channel is taken from the COLORREF; the QColor is always fully opaque.
QColor AfxQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Drops the alpha channel, keeping red, green and blue only.
static COLORREF ToColorRef(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// A new handle has no owner and no uses; the caller must Attach it or delete it.
static HGDIOBJ NewObject(GdiKind k) {
    return new HGDIOBJ__(k);
}

// Deletes a handle now, or once no DC uses it any more.
static void Release(HGDIOBJ h) {
    // A pen selected into a DC and then deleted stays drawable: its use count is above zero, so
    // only the pending flag is set here and the DC's last GdiRef deletes it.
    if (h->uses > 0)
        h->deletePending = true;
    else
        delete h;
}

namespace {
// A DC's hold on a drawing object.
class GdiRef {
public:
    GdiRef() = default;
    // Implicit on purpose: assigning a raw handle to a DC slot (m_d->pen = h) counts a use.
    GdiRef(HGDIOBJ h) : m_h(h) { Acquire(); }
    GdiRef(const GdiRef& o) : m_h(o.m_h) { Acquire(); }
    // The new handle is acquired before the old one is dropped, so assigning a reference that
    // holds the same handle never lets the count reach zero on the way: uses 1, Acquire makes 2,
    // Drop brings it back to 1.
    GdiRef& operator=(const GdiRef& o) {
        if (this != &o) {
            HGDIOBJ old = m_h;
            m_h = o.m_h;
            Acquire();
            Drop(old);
        }
        return *this;
    }
    ~GdiRef() { Drop(m_h); }
    HGDIOBJ get() const { return m_h; }
    HGDIOBJ operator->() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }

private:
    void Acquire() {
        if (m_h)
            ++m_h->uses;
    }
    // Deletes only when a deletion was asked for; a handle at zero uses that nobody deleted stays
    // in its owner's care.
    static void Drop(HGDIOBJ h) {
        if (h && --h->uses == 0 && h->deletePending)
            delete h;
    }
    HGDIOBJ m_h = nullptr;
};
} // namespace

// An owner releases its handle here; a wrapper or a holder of a stock handle only lets go of the
// pointer (see DeleteObject).
CGdiObject::~CGdiObject() {
    DeleteObject();
}

// Returns the owning object when there is one, otherwise a wrapper of the matching class kept in
// the handle, made on the first call and returned again on later ones. The handle deletes the
// wrapper, so callers never delete the result.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
    if (!h)
        return nullptr;
    if (h->owner)
        return h->owner;
    if (!h->wrapper) {
        switch (h->kind) {
        case GdiKind::Pen:
            h->wrapper = new CPen;
            break;
        case GdiKind::Brush:
            h->wrapper = new CBrush;
            break;
        case GdiKind::Font:
            h->wrapper = new CFont;
            break;
        case GdiKind::Bitmap:
            h->wrapper = new CBitmap;
            break;
        case GdiKind::Region:
            h->wrapper = new CRgn;
            break;
        }
        h->wrapper->m_hObject = h;
    }
    return h->wrapper;
}

// Fails when this object already holds a handle. Taking a handle that has no owner makes this
// object its owner and deletes any wrapper FromHandle made, so FromHandle then returns this
// object; stock and already-owned handles are held without ownership.
BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (!h || m_hObject)
        return FALSE;
    m_hObject = h;
    if (!h->stock && !h->owner) {
        if (h->wrapper) {
            h->wrapper->m_hObject = nullptr;
            delete h->wrapper;
            h->wrapper = nullptr;
        }
        h->owner = this;
    }
    return TRUE;
}

// Gives up ownership without deleting: the handle then lives until the free DeleteObject or
// another Attach takes it.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h && h->owner == this)
        h->owner = nullptr;
    m_hObject = nullptr;
    return h;
}

// The object always lets go of its handle. Stock handles and wrapper objects stop there; otherwise
// ownership is cleared if this object had it and the handle is deleted at once or marked pending
// by Release.
BOOL CGdiObject::DeleteObject() {
    HGDIOBJ h = m_hObject;
    if (!h)
        return FALSE;
    m_hObject = nullptr;
    if (h->stock || h->wrapper == this)
        return TRUE;
    if (h->owner == this)
        h->owner = nullptr;
    Release(h);
    return TRUE;
}

// Clears the owner's pointer first so the owning object's destructor finds nothing left to delete.
// Null and stock handles return FALSE.
BOOL DeleteObject(HGDIOBJ h) {
    if (!h || h->stock)
        return FALSE;
    if (h->owner) {
        h->owner->m_hObject = nullptr;
        h->owner = nullptr;
    }
    Release(h);
    return TRUE;
}

// Stock objects are made on the first request for each index and kept for the life of the process,
// flagged stock so no deletion frees them. Indexes outside 0..19 or not listed below give null.
HGDIOBJ GetStockObject(int nIndex) {
    static HGDIOBJ stock[20] = {};
    if (nIndex < 0 || nIndex >= 20)
        return nullptr;
    if (stock[nIndex])
        return stock[nIndex];
    HGDIOBJ h = nullptr;
    // Both helpers only set h; the code after the switch marks it stock and caches it.
    auto brush = [&](UINT style, COLORREF c) {
        h = NewObject(GdiKind::Brush);
        h->brush = {style, c, 0};
    };
    auto pen = [&](UINT style, COLORREF c) {
        h = NewObject(GdiKind::Pen);
        h->pen = {style, {1, 0}, c};
    };
    switch (nIndex) {
    case WHITE_BRUSH:
        brush(BS_SOLID, RGB(255, 255, 255));
        break;
    case LTGRAY_BRUSH:
        brush(BS_SOLID, RGB(192, 192, 192));
        break;
    case GRAY_BRUSH:
        brush(BS_SOLID, RGB(128, 128, 128));
        break;
    case DKGRAY_BRUSH:
        brush(BS_SOLID, RGB(64, 64, 64));
        break;
    case BLACK_BRUSH:
        brush(BS_SOLID, RGB(0, 0, 0));
        break;
    case NULL_BRUSH:
        brush(BS_NULL, 0);
        break;
    case WHITE_PEN:
        pen(PS_SOLID, RGB(255, 255, 255));
        break;
    case BLACK_PEN:
        pen(PS_SOLID, RGB(0, 0, 0));
        break;
    case NULL_PEN:
        pen(PS_NULL, 0);
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        h = NewObject(GdiKind::Font);
        // A negative height is a character height in pixels (AfxQFont turns -12 into a pixel size
        // of 12). Only the two fixed fonts get a face; an empty face makes AfxQFont keep the
        // application font's family.
        h->font.lfHeight = -12;
        h->font.lfWeight = FW_NORMAL;
        h->font.lfCharSet = GB2312_CHARSET;
        if (nIndex == OEM_FIXED_FONT || nIndex == ANSI_FIXED_FONT)
            std::strcpy(h->font.lfFaceName, "Courier New");
        break;
    default:
        return nullptr;
    }
    h->stock = true;
    stock[nIndex] = h;
    return h;
}

// The handle is stock, so this object never owns it and deleting the object leaves the stock
// handle in place.
BOOL CGdiObject::CreateStockObject(int nIndex) {
    return Attach(GetStockObject(nIndex));
}

// Copies at most nCount bytes of the description and returns how many were copied; there is
// nothing to copy (0) with no handle, a null buffer or a region.
int CGdiObject::GetObject(int nCount, LPVOID lpObject) const {
    HGDIOBJ h = m_hObject;
    if (!h || !lpObject)
        return 0;
    auto copy = [&](const void* src, int size) {
        int n = std::min(nCount, size);
        std::memcpy(lpObject, src, (size_t)n);
        return n;
    };
    switch (h->kind) {
    case GdiKind::Pen:
        return copy(&h->pen, sizeof(LOGPEN));
    case GdiKind::Brush:
        return copy(&h->brush, sizeof(LOGBRUSH));
    case GdiKind::Font:
        return copy(&h->font, sizeof(LOGFONT));
    case GdiKind::Bitmap: {
        // A BITMAP made from the image: one plane, 1 bit per pixel for a mono bitmap and 32
        // otherwise, and no pointer to the bits.
        BITMAP bm{0,
                  h->image.width(),
                  h->image.height(),
                  (LONG)h->image.bytesPerLine(),
                  1,
                  (WORD)(h->mono ? 1 : 32),
                  nullptr};
        return copy(&bm, sizeof(BITMAP));
    }
    default:
        return 0;
    }
}

// If creation fails the pen is simply left without a handle.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
    CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    LOGPEN lp{(UINT)nPenStyle, {nWidth, 0}, crColor};
    return CreatePenIndirect(&lp);
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lpLogPen) {
    HGDIOBJ h = NewObject(GdiKind::Pen);
    h->pen = *lpLogPen;
    // Attach fails only when this object already holds a handle; the new handle is then deleted
    // and FALSE returned, so nothing is left behind.
    return Attach(h) || (delete h, FALSE);
}

CBrush::CBrush(COLORREF crColor) {
    CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    LOGBRUSH lb{BS_SOLID, crColor, 0};
    return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateSysColorBrush(int nIndex) {
    return CreateSolidBrush(GetSysColor(nIndex));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) {
    HGDIOBJ h = NewObject(GdiKind::Brush);
    h->brush = *lpLogBrush;
    return Attach(h) || (delete h, FALSE);
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    // Without a bitmap or its picture no brush is made.
    if (!pBitmap || !pBitmap->GetImage())
        return FALSE;
    HGDIOBJ h = NewObject(GdiKind::Brush);
    h->brush = {BS_PATTERN, 0, 0};
    h->pattern = *pBitmap->GetImage();
    return Attach(h) || (delete h, FALSE);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    HGDIOBJ h = NewObject(GdiKind::Font);
    h->font = *lpLogFont;
    // Terminates the face name even when the caller filled the whole array.
    h->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return Attach(h) || (delete h, FALSE);
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       LPCTSTR lpszFacename) {
    // Aggregate initialisation in LOGFONT's field order; the face name starts zeroed, so copying
    // at most LF_FACESIZE - 1 characters keeps a terminator.
    LOGFONT lf{nHeight,         nWidth,     nEscapement, nOrientation,  nWeight,        bItalic,
               bUnderline,      cStrikeOut, nCharSet,    nOutPrecision, nClipPrecision, nQuality,
               nPitchAndFamily, {}};
    if (lpszFacename)
        std::strncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*) {
    LOGFONT lf{};
    // Tenths of a point at 96 dots per inch.
    lf.lfHeight = -(LONG)std::lround(nPointSize * 96.0 / 720.0);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
    return GetObject(sizeof(LOGFONT), pLogFont);
}

QFont AfxQFont(HFONT hFont) {
    // The result starts as the application font; a null or non-font handle returns it unchanged.
    AfxEnsureGuiApp();
    QFont f = QApplication::font();
    if (!hFont || hFont->kind != GdiKind::Font)
        return f;
    // Made once for the object (whose description never changes) and the application font:
    // every drawing call of a window asks for its font.
    if (hFont->qfont && hFont->qfontBase == f)
        return *hFont->qfont;
    hFont->qfontBase = f;
    const LOGFONT& lf = hFont->font;
    QString face = AfxToQt(lf.lfFaceName);
    // The Windows Chinese and dialog faces are all drawn with the installed Chinese face; Qt's
    // font matching falls back to it for any face that is missing. (Converted once: every
    // drawing call of a window asks for its font.)
    static const std::vector<QString> kChineseFaces = [] {
        std::vector<QString> faces;
        for (const char* cf : {"宋体", "新宋体", "黑体", "微软雅黑", "楷体_GB2312", "MS Shell Dlg",
                               "MS Shell Dlg 2", "MS Sans Serif", "System", "Tahoma"})
            faces.push_back(AfxToQt(cf));
        return faces;
    }();
    // An empty face or any listed face keeps the application font's family; any other face is
    // asked for first, with the application family as the fallback.
    bool mapped = face.isEmpty();
    for (const QString& cf : kChineseFaces)
        mapped = mapped || face == cf;
    if (!mapped)
        f.setFamilies({face, QApplication::font().family()});
    // A negative height is the pixel size itself; a positive one of 20 gives lround(17.2) = 17;
    // zero keeps the application font's size.
    if (lf.lfHeight < 0)
        f.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        // A positive height is the cell height, which includes the internal leading.
        f.setPixelSize(std::max(1, (int)std::lround(lf.lfHeight * 0.86)));
    // Clamped into the 1..1000 that QFont::Weight takes; a weight of 0 keeps the application
    // font's weight.
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp((int)lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // A quality of 3 draws this font without antialiasing.
    if (lf.lfQuality == 3)
        f.setStyleStrategy(QFont::NoAntialias);
    hFont->qfont = f;
    return f;
}

// The DC argument is not used: the bitmap is always 32-bit colour, black, and at least 1 by 1
// pixel.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight) {
    HGDIOBJ h = NewObject(GdiKind::Bitmap);
    h->image = QImage(std::max(1, nWidth), std::max(1, nHeight), QImage::Format_RGB32);
    h->image.fill(Qt::black);
    return Attach(h) || (delete h, FALSE);
}

// The planes argument is not used. Bits are loaded only for 1 or 32 bits per pixel; any other
// count leaves the bitmap black.
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void* lpBits) {
    HGDIOBJ h = NewObject(GdiKind::Bitmap);
    h->image = QImage(std::max(1, nWidth), std::max(1, nHeight), QImage::Format_RGB32);
    h->image.fill(Qt::black);
    h->mono = nBitcount == 1;
    if (lpBits && h->mono) {
        // Rows of bits, most significant first, each row padded to 16 bits.
        const BYTE* bits = static_cast<const BYTE*>(lpBits);
        // Each row takes whole 16-bit words: a width of 20 needs (20 + 15) / 16 = 2 words, 4 bytes
        // a row. Set bits become white, clear bits stay black.
        int stride = ((nWidth + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                if (bits[y * stride + x / 8] & (0x80 >> (x % 8)))
                    h->image.setPixel(x, y, qRgb(255, 255, 255));
    } else if (lpBits && nBitcount == 32) {
        // An RGB32 row is exactly width * 4 bytes, so the rows of the source are copied as one
        // block.
        std::memcpy(h->image.bits(), lpBits, (size_t)nWidth * (size_t)nHeight * 4);
    }
    return Attach(h) || (delete h, FALSE);
}

BOOL CBitmap::LoadFromFile(LPCTSTR lpszPath) {
    return AttachImageData(AfxReadImageFile(lpszPath));
}

// A null image gives FALSE. The picture is converted to RGB32 so bitmaps made from files have the
// same format as the others that the DC's surfaces and blits work on.
BOOL CBitmap::AttachImageData(const QImage& image) {
    if (image.isNull())
        return FALSE;
    HGDIOBJ h = NewObject(GdiKind::Bitmap);
    h->image = image.convertToFormat(QImage::Format_RGB32);
    return Attach(h) || (delete h, FALSE);
}

// Points into the handle itself: drawing into the image changes the bitmap, and the pointer is
// good only while the handle lives.
QImage* CBitmap::GetImage() const {
    return m_hObject ? &m_hObject->image : nullptr;
}
BOOL CBitmap::IsMonochrome() const {
    return m_hObject && m_hObject->mono;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
    return GetObject(sizeof(BITMAP), pBitMap);
}

CSize CBitmap::GetBitmapDimension() const {
    return m_hObject ? CSize(m_hObject->image.width(), m_hObject->image.height()) : CSize();
}

// The right and bottom edges are outside the region, so the QRect ends at x2 - 1: (0, 0, 10, 5)
// covers x 0..9 and y 0..4. normalized() makes swapped corners give the same region.
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
    HGDIOBJ h = NewObject(GdiKind::Region);
    h->region = QRegion(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized());
    return Attach(h) || (delete h, FALSE);
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) {
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

// The ellipse fills the bounding rectangle from (x1, y1) with width x2 - x1 and height y2 - y1.
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    HGDIOBJ h = NewObject(GdiKind::Region);
    h->region = QRegion(QRect(x1, y1, x2 - x1, y2 - y1), QRegion::Ellipse);
    return Attach(h) || (delete h, FALSE);
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    // Made of the rectangle without its corners plus four corner ellipses.
    QRect r(x1, y1, x2 - x1, y2 - y1);
    // The corner ellipse is at most the rectangle's size. For (0, 0, 20, 10) with 6 by 4 corners:
    // a band across x 3..16, a band down y 2..7, and four 6 by 4 ellipses filling the corners.
    int ew = std::min(x3, r.width()), eh = std::min(y3, r.height());
    QRegion region(r.adjusted(ew / 2, 0, -ew / 2, 0));
    region += QRegion(r.adjusted(0, eh / 2, 0, -eh / 2));
    region += QRegion(QRect(r.left(), r.top(), ew, eh), QRegion::Ellipse);
    region += QRegion(QRect(r.right() - ew + 1, r.top(), ew, eh), QRegion::Ellipse);
    region += QRegion(QRect(r.left(), r.bottom() - eh + 1, ew, eh), QRegion::Ellipse);
    region += QRegion(QRect(r.right() - ew + 1, r.bottom() - eh + 1, ew, eh), QRegion::Ellipse);
    HGDIOBJ h = NewObject(GdiKind::Region);
    h->region = region;
    return Attach(h) || (delete h, FALSE);
}

// Empty, one rectangle, or more than one, as the callers report it.
static int RegionKind(const QRegion& r) {
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The destination must already hold a region. RGN_COPY needs only the first source; the other
// modes need both, and an unknown mode returns RGN_ERROR leaving the destination as it was.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    if (!m_hObject || !pRgn1 || !pRgn1->m_hObject)
        return RGN_ERROR;
    const QRegion& a = pRgn1->m_hObject->region;
    if (nCombineMode == RGN_COPY) {
        m_hObject->region = a;
    } else {
        if (!pRgn2 || !pRgn2->m_hObject)
            return RGN_ERROR;
        const QRegion& b = pRgn2->m_hObject->region;
        switch (nCombineMode) {
        case RGN_AND:
            m_hObject->region = a & b;
            break;
        case RGN_OR:
            m_hObject->region = a | b;
            break;
        case RGN_XOR:
            m_hObject->region = a ^ b;
            break;
        case RGN_DIFF:
            m_hObject->region = a - b;
            break;
        default:
            return RGN_ERROR;
        }
    }
    return RegionKind(m_hObject->region);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    return m_hObject && m_hObject->region.contains(QPoint(x, y));
}

int CRgn::OffsetRgn(int x, int y) {
    if (!m_hObject)
        return RGN_ERROR;
    m_hObject->region.translate(x, y);
    return RegionKind(m_hObject->region);
}

// Turns Qt's inclusive bounding box back into a RECT whose right and bottom are outside; an empty
// region gives an all-zero rectangle. lpRect must not be null.
int CRgn::GetRgnBox(LPRECT lpRect) const {
    if (!m_hObject)
        return RGN_ERROR;
    QRect b = m_hObject->region.boundingRect();
    *lpRect =
        b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionKind(m_hObject->region);
}

BOOL CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
    if (!m_hObject)
        return FALSE;
    // Unlike CreateRectRgn the rectangle is not normalized, so swapped corners give an empty
    // region.
    m_hObject->region = QRegion(QRect(x1, y1, x2 - x1, y2 - y1));
    return TRUE;
}

// ---- Device contexts ------------------------------------------------------------------------

// What a DC draws on and with. The HDC handle points at this state.
struct DcState {
    // Lets CDC::FromHandle get back from an HDC, which is this state's address, to its CDC.
    CDC* owner = nullptr;
    QPainter* painter = nullptr;
    // True when the DC made the painter, so EndPainting ends and deletes it; false for a painter
    // lent by a window's paint or by AttachPainter.
    bool ownsPainter = false;
    // The image drawn on when the DC knows it; null when drawing straight onto a widget. GetPixel,
    // the alpha repair and blits from this DC need it.
    QImage* surface = nullptr;
    // The picture a DC draws into when it has nowhere else to draw; what is drawn there is never
    // shown.
    QImage scratch;
    // Counted references: a selected object deleted by the program survives until it is deselected
    // or the DC goes away.
    GdiRef pen, brush, font, bitmap;
    // The one-pixel bitmap made by CreateCompatibleDC; the DC owns it and deletes it in its
    // destructor.
    HGDIOBJ defaultBitmap = nullptr;
    COLORREF text = RGB(0, 0, 0), bk = RGB(255, 255, 255);
    // The stretch mode is only read by blits, where HALFTONE picks smooth scaling and anything
    // else fast scaling.
    int bkMode = OPAQUE, rop2 = R2_COPYPEN, stretch = BLACKONWHITE;
    // The viewport origin in device pixels: a logical point p is drawn at p + org. The brush
    // origin is in device pixels as well.
    QPoint org, brushOrg;
    // The current position in logical coordinates, moved by MoveTo and LineTo.
    QPoint cur;
    std::optional<QRegion> clip; // device coordinates
    // What the window lets a paint change (the invalid region), whatever the program selects.
    std::optional<QRegion> baseClip;

    // What SaveDC records; the bitmap, stretch mode, brush origin and base clip are not in it, so
    // RestoreDC leaves them as they are.
    struct Saved {
        GdiRef pen, brush, font;
        COLORREF text, bk;
        int bkMode, rop2;
        QPoint org, cur;
        std::optional<QRegion> clip;
    };
    std::vector<Saved> saved;

    // Stock defaults mean pen, brush and font are never null, so QtPen, QtBrush and HasBrush can
    // read them without checks.
    DcState() {
        pen = GetStockObject(BLACK_PEN);
        brush = GetStockObject(WHITE_BRUSH);
        font = GetStockObject(SYSTEM_FONT);
    }

    // Flat caps and mitre joins, and at least one pixel wide, so a pen of width 0 draws one pixel;
    // styles not listed draw solid.
    QPen QtPen() const {
        const LOGPEN& lp = pen->pen;
        if (lp.lopnStyle == PS_NULL)
            return QPen(Qt::NoPen);
        QPen p(AfxQColor(lp.lopnColor));
        p.setWidth(std::max(1, (int)lp.lopnWidth.x));
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        switch (lp.lopnStyle) {
        case PS_DASH:
            p.setStyle(Qt::DashLine);
            break;
        case PS_DOT:
            p.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            p.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            p.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
        return p;
    }

    // Any style other than null or pattern is drawn solid in lbColor.
    QBrush QtBrush() const {
        const LOGBRUSH& lb = brush->brush;
        if (lb.lbStyle == BS_NULL)
            return QBrush(Qt::NoBrush);
        if (lb.lbStyle == BS_PATTERN)
            return QBrush(brush->pattern);
        return QBrush(AfxQColor(lb.lbColor));
    }

    bool HasBrush() const { return brush->brush.lbStyle != BS_NULL; }

    // Sets the painter up for one drawing call. A fill given its own colour or brush needs no
    // pen, brush or font (withTools false), and a window's many small fills are spared making
    // them.
    QPainter* Prepare(bool withTools = true) {
        if (!painter)
            return nullptr;
        painter->setRenderHint(QPainter::Antialiasing, false);
        // Set again on every call because a shared painter may have been changed in between; the
        // translation turns logical coordinates into device pixels.
        painter->setTransform(QTransform::fromTranslate(org.x(), org.y()));
        // The program's clip is cut down to the window's base clip: a clip of x 0..100 with a base
        // of x 50..200 leaves x 50..100.
        std::optional<QRegion> effective = clip;
        if (baseClip)
            effective = effective ? (*effective & *baseClip) : *baseClip;
        if (effective)
            painter->setClipRegion(effective->translated(-org));
        else
            painter->setClipping(false);
        painter->setBrushOrigin(brushOrg - org);
        // Only the XOR-pen and NOT modes change the drawing; every other mode draws over what is
        // there.
        switch (rop2) {
        case R2_XORPEN:
            painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        case R2_NOT:
            painter->setCompositionMode(QPainter::RasterOp_NotDestination);
            break;
        default:
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
        }
        if (withTools) {
            painter->setPen(QtPen());
            painter->setBrush(QtBrush());
            painter->setFont(AfxQFont(font.get()));
        }
        return painter;
    }
};

// The HDC is the state's own address, and the attribute DC is the same DC.
CDC::CDC() : m_d(std::make_unique<DcState>()) {
    m_d->owner = this;
    m_hDC = reinterpret_cast<HDC>(m_d.get());
    m_hAttribDC = m_hDC;
}

CDC::~CDC() {
    // The painter ends first since it draws into the default bitmap's picture; the DC's reference
    // is then dropped so the deletion frees the bitmap at once instead of waiting.
    EndPainting();
    if (m_d && m_d->defaultBitmap) {
        m_d->bitmap = GdiRef();
        ::DeleteObject(m_d->defaultBitmap);
    }
}

CDC* CDC::FromHandle(HDC hDC) {
    return hDC ? reinterpret_cast<DcState*>(hDC)->owner : nullptr;
}

// Any earlier painter is ended first, so a DC never holds two.
void CDC::BeginOn(QPainter* painter, QImage* surface, bool ownsPainter) {
    EndPainting();
    m_d->painter = painter;
    m_d->surface = surface;
    m_d->ownsPainter = ownsPainter;
}

void CDC::EndPainting() {
    if (!m_d)
        return;
    // A borrowed painter is left to whoever lent it; only the pointers are cleared.
    if (m_d->ownsPainter && m_d->painter) {
        m_d->painter->end();
        delete m_d->painter;
    }
    m_d->painter = nullptr;
    m_d->ownsPainter = false;
    m_d->surface = nullptr;
}

// The caller keeps the image, which must outlive the painting.
BOOL CDC::AttachImage(QImage* pImage) {
    if (!pImage || pImage->isNull())
        return FALSE;
    BeginOn(new QPainter(pImage), pImage, true);
    return TRUE;
}

BOOL CDC::AttachPainter(QPainter* pPainter) {
    if (!pPainter)
        return FALSE;
    // The surface is known only when the painter draws on a QImage; for a widget or any other
    // device the cast gives null, and GetPixel and blits from this DC then fail.
    BeginOn(pPainter, dynamic_cast<QImage*>(pPainter->device()), false);
    return TRUE;
}

// The DC argument is not used.
BOOL CDC::CreateCompatibleDC(CDC*) {
    // A new memory DC holds a one-pixel monochrome bitmap until the program selects its own.
    CBitmap one;
    one.CreateBitmap(1, 1, 1, 1, nullptr);
    m_d->defaultBitmap = one.Detach();
    m_d->bitmap = GdiRef(m_d->defaultBitmap);
    BeginOn(new QPainter(&m_d->bitmap->image), &m_d->bitmap->image, true);
    return TRUE;
}

// Only ends the painting; selected objects and the default bitmap stay until the destructor.
BOOL CDC::DeleteDC() {
    EndPainting();
    return TRUE;
}

// The painter comes back set up with this DC's origin, clip, mode and tools.
QPainter* CDC::GetPainter() {
    return m_d->Prepare();
}
QImage* CDC::GetSurface() const {
    return m_d->surface;
}

// Returns the previously selected object: its owner if it has one, otherwise the handle's wrapper
// from FromHandle, which lives as long as the handle does.
CPen* CDC::SelectObject(CPen* pPen) {
    return pPen ? static_cast<CPen*>(CGdiObject::FromHandle(SelectObject(pPen->m_hObject)))
                : nullptr;
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
    return pBrush ? static_cast<CBrush*>(CGdiObject::FromHandle(SelectObject(pBrush->m_hObject)))
                  : nullptr;
}
CFont* CDC::SelectObject(CFont* pFont) {
    return pFont ? static_cast<CFont*>(CGdiObject::FromHandle(SelectObject(pFont->m_hObject)))
                 : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return pBitmap ? static_cast<CBitmap*>(CGdiObject::FromHandle(SelectObject(pBitmap->m_hObject)))
                   : nullptr;
}
// The region is copied into the DC's clip, so later changes to the CRgn do not reach the DC.
int CDC::SelectObject(CRgn* pRgn) {
    return SelectClipRgn(pRgn);
}

// Returns the previous handle; for a region it returns the region's kind cast to a handle instead.
HGDIOBJ CDC::SelectObject(HGDIOBJ h) {
    if (!h)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (h->kind) {
    case GdiKind::Pen:
        old = m_d->pen.get();
        m_d->pen = h;
        break;
    case GdiKind::Brush:
        old = m_d->brush.get();
        m_d->brush = h;
        break;
    case GdiKind::Font:
        old = m_d->font.get();
        m_d->font = h;
        break;
    case GdiKind::Bitmap:
        EndPainting(); // the painter leaves the old bitmap before the DC lets go of it
        old = m_d->bitmap.get();
        m_d->bitmap = h;
        // From here drawing, GetPixel and blits act on the newly selected bitmap's pixels.
        BeginOn(new QPainter(&h->image), &h->image, true);
        break;
    case GdiKind::Region: {
        CRgn* r = static_cast<CRgn*>(CGdiObject::FromHandle(h));
        SelectClipRgn(r);
        return (HGDIOBJ)(INT_PTR)RegionKind(h->region);
    }
    }
    return old;
}

// The previous object comes back as an owner or a wrapper, as with SelectObject.
CGdiObject* CDC::SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(SelectObject(GetStockObject(nIndex)));
}

CPen* CDC::GetCurrentPen() const {
    return static_cast<CPen*>(CGdiObject::FromHandle(m_d->pen.get()));
}
CBrush* CDC::GetCurrentBrush() const {
    return static_cast<CBrush*>(CGdiObject::FromHandle(m_d->brush.get()));
}
CFont* CDC::GetCurrentFont() const {
    return static_cast<CFont*>(CGdiObject::FromHandle(m_d->font.get()));
}
CBitmap* CDC::GetCurrentBitmap() const {
    return static_cast<CBitmap*>(CGdiObject::FromHandle(m_d->bitmap.get()));
}

// Returns the new depth, counting from 1: the first save returns 1.
int CDC::SaveDC() {
    DcState& d = *m_d;
    d.saved.push_back(
        {d.pen, d.brush, d.font, d.text, d.bk, d.bkMode, d.rop2, d.org, d.cur, d.clip});
    return (int)d.saved.size();
}

BOOL CDC::RestoreDC(int nSavedDC) {
    DcState& d = *m_d;
    int n = (int)d.saved.size();
    // A positive number names a saved state from 1, a negative one counts back from the last: with
    // three saved, -1 gives index 2 and 2 gives index 1. Zero gives -1 and fails.
    int index = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= n)
        return FALSE;
    const DcState::Saved& s = d.saved[(size_t)index];
    d.pen = s.pen, d.brush = s.brush, d.font = s.font, d.text = s.text, d.bk = s.bk;
    d.bkMode = s.bkMode, d.rop2 = s.rop2, d.org = s.org, d.cur = s.cur, d.clip = s.clip;
    // The restored state and every later one are dropped.
    d.saved.resize((size_t)index);
    return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF c) {
    return std::exchange(m_d->text, c);
}
COLORREF CDC::GetTextColor() const {
    return m_d->text;
}
COLORREF CDC::SetBkColor(COLORREF c) {
    return std::exchange(m_d->bk, c);
}
COLORREF CDC::GetBkColor() const {
    return m_d->bk;
}
int CDC::SetBkMode(int nBkMode) {
    return std::exchange(m_d->bkMode, nBkMode);
}
int CDC::GetBkMode() const {
    return m_d->bkMode;
}
int CDC::SetROP2(int nDrawMode) {
    return std::exchange(m_d->rop2, nDrawMode);
}
int CDC::SetStretchBltMode(int nStretchMode) {
    return std::exchange(m_d->stretch, nStretchMode);
}

CPoint CDC::SetViewportOrg(int x, int y) {
    QPoint old = std::exchange(m_d->org, QPoint(x, y));
    return CPoint(old.x(), old.y());
}
CPoint CDC::OffsetViewportOrg(int w, int h) {
    return SetViewportOrg(m_d->org.x() + w, m_d->org.y() + h);
}
CPoint CDC::GetViewportOrg() const {
    return CPoint(m_d->org.x(), m_d->org.y());
}
// Kept as the negated viewport origin: a window origin of (10, 20) becomes a viewport origin of
// (-10, -20), and the old one is negated back to be returned.
CPoint CDC::SetWindowOrg(int x, int y) {
    CPoint old = SetViewportOrg(-x, -y);
    return CPoint(-old.x, -old.y);
}
CPoint CDC::SetBrushOrg(int x, int y) {
    QPoint old = std::exchange(m_d->brushOrg, QPoint(x, y));
    return CPoint(old.x(), old.y());
}

// A null region removes the clip and reports SIMPLEREGION. A region is taken as device pixels and
// is not moved by the origin.
int CDC::SelectClipRgn(CRgn* pRgn) {
    if (!pRgn || !pRgn->m_hObject) {
        m_d->clip.reset();
        return SIMPLEREGION;
    }
    m_d->clip = pRgn->m_hObject->region;
    return RegionKind(*m_d->clip);
}

static QRect LogicalRect(int x1, int y1, int x2, int y2) {
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    // The logical rectangle is moved by the origin into device pixels, where the clip is kept;
    // with no clip it becomes the clip.
    QRegion r(LogicalRect(x1, y1, x2, y2).translated(m_d->org));
    m_d->clip = m_d->clip ? (*m_d->clip & r) : r;
    return RegionKind(*m_d->clip);
}
int CDC::IntersectClipRect(LPCRECT r) {
    return IntersectClipRect(r->left, r->top, r->right, r->bottom);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    QRegion r(LogicalRect(x1, y1, x2, y2).translated(m_d->org));
    // With no clip the exclusion starts from a rectangle far larger than any surface, from -32768
    // on both axes.
    QRegion all = m_d->clip ? *m_d->clip : QRegion(QRect(-32768, -32768, 65535, 65535));
    m_d->clip = all - r;
    return RegionKind(*m_d->clip);
}
int CDC::ExcludeClipRect(LPCRECT r) {
    return ExcludeClipRect(r->left, r->top, r->right, r->bottom);
}

// The box of the clip cut by the base clip, or else the whole surface or device, moved back into
// logical coordinates. Only NULLREGION or SIMPLEREGION are returned.
int CDC::GetClipBox(LPRECT lpRect) const {
    QRect b;
    std::optional<QRegion> clip = m_d->clip;
    if (m_d->baseClip)
        clip = clip ? (*clip & *m_d->baseClip) : *m_d->baseClip;
    if (clip)
        b = clip->boundingRect();
    else if (m_d->surface)
        b = m_d->surface->rect();
    else if (m_d->painter && m_d->painter->device())
        b = QRect(0, 0, m_d->painter->device()->width(), m_d->painter->device()->height());
    b.translate(-m_d->org);
    *lpRect =
        b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return b.isEmpty() ? NULLREGION : SIMPLEREGION;
}

CPoint CDC::MoveTo(int x, int y) {
    QPoint old = std::exchange(m_d->cur, QPoint(x, y));
    return CPoint(old.x(), old.y());
}
CPoint CDC::GetCurrentPosition() const {
    return CPoint(m_d->cur.x(), m_d->cur.y());
}

// The current position moves even when nothing can be drawn or both points are equal.
BOOL CDC::LineTo(int x, int y) {
    QPoint from = m_d->cur, to(x, y);
    m_d->cur = to;
    QPainter* p = m_d->Prepare();
    if (!p || from == to)
        return TRUE;
    // With flat caps the end point itself is not drawn, as the system draws lines.
    p->drawLine(from, to);
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF clr) {
    FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // Fills with the background colour, which it leaves set, as the framework does.
    SetBkColor(clr);
    QPainter* p = m_d->Prepare(false);
    if (!p)
        return;
    // Forced to plain drawing over the mode Prepare set, so XOR or NOT modes never affect a solid
    // fill.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(x, y, cx, cy).normalized(), AfxQColor(clr));
}

// The brush is selected for a moment so QtBrush builds it (patterns then follow the brush origin)
// and the old one is put back. The fill uses whatever raster mode Prepare set.
void CDC::FillRect(LPCRECT r, CBrush* pBrush) {
    QPainter* p = m_d->Prepare(false);
    if (!p || !pBrush || !pBrush->m_hObject)
        return;
    GdiRef saved = m_d->brush;
    m_d->brush = pBrush->m_hObject;
    p->fillRect(LogicalRect(r->left, r->top, r->right, r->bottom), m_d->QtBrush());
    m_d->brush = saved;
}

void CDC::FrameRect(LPCRECT r, CBrush* pBrush) {
    if (!pBrush)
        return;
    CRect rc(r);
    // Four one-pixel strips: for (0, 0, 10, 5) the top row is y 0, the bottom row y 4, the left
    // column x 0, the right column x 9.
    CRect sides[4] = {{rc.left, rc.top, rc.right, rc.top + 1},
                      {rc.left, rc.bottom - 1, rc.right, rc.bottom},
                      {rc.left, rc.top, rc.left + 1, rc.bottom},
                      {rc.right - 1, rc.top, rc.right, rc.bottom}};
    for (const CRect& s : sides)
        FillRect(&s, pBrush);
}

void CDC::InvertRect(LPCRECT r) {
    QPainter* p = m_d->Prepare();
    if (!p)
        return;
    // Inverting ignores the fill colour; every pixel in the rectangle flips.
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(LogicalRect(r->left, r->top, r->right, r->bottom), Qt::white);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
    // FillSolidRect leaves its colour as the background colour, so the caller's is saved and put
    // back.
    COLORREF bk = m_d->bk;
    // The top and left edges stop one pixel short, so the bottom-right colour takes both far
    // corners.
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx - 1, y, 1, cy, br);
    FillSolidRect(x, y + cy - 1, cx, 1, br);
    m_d->bk = bk;
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) {
    CRect rc(lpRect);
    // Draws one ring and then shrinks rc by each side it drew, so the inner ring lands inside the
    // outer one.
    auto side = [&](COLORREF tl, COLORREF br) {
        COLORREF bk = m_d->bk;
        if (nFlags & BF_TOP)
            FillSolidRect(rc.left, rc.top, rc.Width(), 1, tl);
        if (nFlags & BF_LEFT)
            FillSolidRect(rc.left, rc.top, 1, rc.Height(), tl);
        if (nFlags & BF_BOTTOM)
            FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, br);
        if (nFlags & BF_RIGHT)
            FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), br);
        m_d->bk = bk;
        rc.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0,
                       (nFlags & BF_RIGHT) ? 1 : 0, (nFlags & BF_BOTTOM) ? 1 : 0);
    };
    if (nFlags & BF_FLAT) {
        // Any edge bit draws one ring in the shadow colour on every asked side.
        if (nEdge & 0x0F)
            side(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    } else {
        // When both raised and sunken bits of a ring are set, raised wins.
        if (nEdge & BDR_RAISEDOUTER)
            side(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else if (nEdge & BDR_SUNKENOUTER)
            side(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        if (nEdge & BDR_RAISEDINNER)
            side(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        else if (nEdge & BDR_SUNKENINNER)
            side(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    if (nFlags & BF_MIDDLE) {
        COLORREF bk = m_d->bk;
        FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
        m_d->bk = bk;
    }
    // With BF_ADJUST the caller gets the rectangle left inside the drawn edges.
    if (nFlags & BF_ADJUST)
        *lpRect = rc;
    return TRUE;
}

BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
    CRect rc(lpRect);
    COLORREF bk = m_d->bk;
    FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    m_d->bk = bk;
    // Pressed buttons get a flat sunken edge, flat ones none, all others a raised edge.
    if (nState & DFCS_PUSHED)
        DrawEdge(rc, EDGE_SUNKEN, BF_RECT | BF_FLAT);
    else if (!(nState & DFCS_FLAT))
        DrawEdge(rc, EDGE_RAISED, BF_RECT);
    QPainter* p = m_d->Prepare();
    if (!p)
        return FALSE;
    if (nType == DFC_SCROLL) {
        // A solid arrow in the middle of the button, pointing the way of the request.
        int kind = nState & 0x0F;
        QPointF c = QRectF(rc.left, rc.top, rc.Width(), rc.Height()).center();
        if (nState & DFCS_PUSHED)
            c += QPointF(1, 1);
        // The arrow's size is a quarter of the shorter side, at least 2: a 16 by 16 button gives s
        // = 4, an up arrow 8 wide with its base 2 below the centre and its tip 2 above.
        double s = std::max(2.0, std::min(rc.Width(), rc.Height()) / 4.0);
        QPolygonF tri;
        switch (kind) {
        case DFCS_SCROLLUP:
            tri << c + QPointF(-s, s / 2) << c + QPointF(s, s / 2) << c + QPointF(0, -s / 2);
            break;
        case DFCS_SCROLLDOWN:
            tri << c + QPointF(-s, -s / 2) << c + QPointF(s, -s / 2) << c + QPointF(0, s / 2);
            break;
        case DFCS_SCROLLLEFT:
            tri << c + QPointF(s / 2, -s) << c + QPointF(s / 2, s) << c + QPointF(-s / 2, 0);
            break;
        // Right, and any unlisted direction, points right.
        default:
            tri << c + QPointF(-s / 2, -s) << c + QPointF(-s / 2, s) << c + QPointF(s / 2, 0);
            break;
        }
        COLORREF ink = GetSysColor((nState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        p->setPen(Qt::NoPen);
        p->setBrush(AfxQColor(ink));
        p->drawPolygon(tri);
    } else if (nType == DFC_BUTTON && !(nState & DFCS_BUTTONPUSH) && (nState & DFCS_CHECKED)) {
        p->setPen(QPen(AfxQColor(GetSysColor(COLOR_BTNTEXT)), 2));
        p->drawLine(QPoint(rc.left + 3, rc.top + rc.Height() / 2),
                    QPoint(rc.left + rc.Width() / 2 - 1, rc.bottom - 4));
        p->drawLine(QPoint(rc.left + rc.Width() / 2 - 1, rc.bottom - 4),
                    QPoint(rc.right - 3, rc.top + 3));
    }
    return TRUE;
}

void CDC::DrawFocusRect(LPCRECT r) {
    QPainter* p = m_d->Prepare();
    if (!p)
        return;
    // Dotted and drawn by inversion, so drawing it twice removes it.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Every other pixel along the top and bottom rows; the sides start at top + 2 and stop before
    // the bottom row, so no corner is inverted twice.
    for (int x = r->left; x < r->right; x += 2) {
        p->fillRect(x, r->top, 1, 1, Qt::white);
        p->fillRect(x, r->bottom - 1, 1, 1, Qt::white);
    }
    for (int y = r->top + 2; y < r->bottom - 1; y += 2) {
        p->fillRect(r->left, y, 1, 1, Qt::white);
        p->fillRect(r->right - 1, y, 1, 1, Qt::white);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    QPainter* p = m_d->Prepare();
    if (!p)
        return FALSE;
    QRect r = LogicalRect(x1, y1, x2, y2).normalized();
    // The whole rectangle is filled first; the outline is then drawn on its outermost pixels: (0,
    // 0, 10, 10) outlines pixels 0..9, and NoBrush stops drawRect filling again.
    if (m_d->HasBrush())
        p->fillRect(r, m_d->QtBrush());
    if (m_d->pen->pen.lopnStyle != PS_NULL) {
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    return TRUE;
}
BOOL CDC::Rectangle(LPCRECT r) {
    return Rectangle(r->left, r->top, r->right, r->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    QPainter* p = m_d->Prepare();
    if (!p)
        return FALSE;
    // The corner sizes are ellipse diameters, halved into radii.
    p->drawRoundedRect(LogicalRect(x1, y1, x2, y2).adjusted(0, 0, -1, -1), x3 / 2.0, y3 / 2.0);
    return TRUE;
}
BOOL CDC::RoundRect(LPCRECT r, POINT pt) {
    return RoundRect(r->left, r->top, r->right, r->bottom, pt.x, pt.y);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    QPainter* p = m_d->Prepare();
    if (!p)
        return FALSE;
    p->drawEllipse(LogicalRect(x1, y1, x2, y2).adjusted(0, 0, -1, -1));
    return TRUE;
}
BOOL CDC::Ellipse(LPCRECT r) {
    return Ellipse(r->left, r->top, r->right, r->bottom);
}

// Fewer than two points give FALSE; drawPolygon fills with the brush and outlines with the pen.
BOOL CDC::Polygon(const POINT* pts, int n) {
    QPainter* p = m_d->Prepare();
    if (!p || n < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < n; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    p->drawPolygon(poly);
    return TRUE;
}

// Drawn segment by segment through LineTo; the current position is put back because a polyline
// leaves it unchanged.
BOOL CDC::Polyline(const POINT* pts, int n) {
    if (n < 2)
        return FALSE;
    QPoint saved = m_d->cur;
    MoveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i)
        LineTo(pts[i].x, pts[i].y);
    m_d->cur = saved;
    return TRUE;
}

// Returns the colour asked for, not one read back from the surface.
COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
    QPainter* p = m_d->Prepare();
    if (!p)
        return CLR_INVALID;
    p->fillRect(x, y, 1, 1, AfxQColor(c));
    return c;
}

COLORREF CDC::GetPixel(int x, int y) const {
    QImage* s = m_d->surface;
    // The logical point is moved by the origin into the surface's pixels; outside the surface, or
    // without one, the result is CLR_INVALID.
    QPoint d = QPoint(x, y) + m_d->org;
    if (!s || !s->rect().contains(d))
        return CLR_INVALID;
    // The DC's own painter is ended and started again so that its pending drawing reaches the
    // image before the pixel is read.
    if (m_d->painter && m_d->ownsPainter)
        m_d->painter->end(), m_d->painter->begin(s);
    return ToColorRef(s->pixel(d));
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
    // Handed to the free DrawIcon with this DC's handle.
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

// ---- Text -----------------------------------------------------------------------------------

namespace {

bool IsWide(QChar c) {
    // Code points from 0x2E80 upward count as wide; wrapping may break before or after them
    // without a space.
    return c.unicode() >= 0x2E80;
}

// Removes the mnemonic marks: "&&" is a literal ampersand.
QString StripPrefix(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

QString Ellipsize(const QString& line, const QFontMetrics& fm, int width) {
    if (fm.horizontalAdvance(line) <= width)
        return line;
    // The longest start that fits before the dots (none when not even the dots fit), found by
    // halving: a cell holding a thousand recipients is measured a few times, not once for each
    // character it loses.
    const QString dots = QStringLiteral("...");
    // fits always has a start that fits with the dots and tooLong one that does not (or the whole
    // line), so the loop measures about log2 of the length times.
    qsizetype fits = 0, tooLong = line.size();
    while (tooLong - fits > 1) {
        const qsizetype mid = fits + (tooLong - fits) / 2;
        if (fm.horizontalAdvance(line.left(mid) + dots) <= width)
            fits = mid;
        else
            tooLong = mid;
    }
    // A cut between the two halves of a surrogate pair would leave half a character, so the cut
    // moves one earlier.
    if (fits > 0 && line[fits - 1].isHighSurrogate())
        --fits;
    return line.left(fits) + dots;
}

// Breaks one paragraph into lines no wider than width: after spaces, or between Chinese
// characters, which break anywhere.
void WrapParagraph(const QString& para, const QFontMetrics& fm, int width,
                   std::vector<QString>& out) {
    QString rest = para;
    while (!rest.isEmpty()) {
        if (fm.horizontalAdvance(rest) <= width) {
            out.push_back(rest);
            return;
        }
        // n is how many leading characters fit, at least one, so a single character wider than the
        // line still moves the loop on.
        int n = 1;
        while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= width)
            ++n;
        int cut = n;
        // Next to a wide character or a space the cut is made where the width ran out; otherwise
        // it goes back to the last space. For "hello world" with "hello wo" fitting, n = 8, the
        // last space is at 5, so "hello " becomes a line and "world" goes on.
        if (!(IsWide(rest[n]) || IsWide(rest[n - 1]) || rest[n] == u' ')) {
            int space = rest.lastIndexOf(u' ', n - 1);
            // Only a space after the first character counts; without one the whole word is kept on
            // this line.
            if (space > 0)
                cut = space + 1;
            else {
                // A word longer than the line is not broken: it runs to its end.
                int end = rest.indexOf(u' ', n);
                cut = end < 0 ? rest.size() : end + 1;
            }
        }
        out.push_back(rest.left(cut).trimmed().isEmpty() ? rest.left(cut) : rest.left(cut));
        rest = rest.mid(cut);
        // Spaces that begin the next line are dropped.
        while (rest.startsWith(u' '))
            rest.remove(0, 1);
    }
}

} // namespace

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    if (!lpszString || !lpRect)
        return 0;
    // A negative count means the whole string up to its terminator.
    CString gbk = nCount < 0 ? CString(lpszString) : CString(lpszString, nCount);
    QString text = AfxToQt(gbk);
    if (!(nFormat & DT_NOPREFIX))
        text = StripPrefix(text);
    QFont font = AfxQFont(m_d->font.get());
    QFontMetrics fm(font);
    CRect rc(lpRect);
    int width = rc.Width();

    std::vector<QString> lines;
    // In single-line mode line breaks are removed, not turned into spaces.
    if (nFormat & DT_SINGLELINE) {
        text.remove(u'\r');
        text.remove(u'\n');
        lines.push_back(text);
    } else {
        // CRLF and lone CR become LF, so each break splits the text exactly once.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        for (const QString& para : text.split(u'\n')) {
            // Wrapping happens only with DT_WORDBREAK and a positive width; otherwise every
            // paragraph is one line.
            if ((nFormat & DT_WORDBREAK) && width > 0)
                WrapParagraph(para, fm, width, lines);
            else
                lines.push_back(para);
        }
    }
    // All three ellipsis flags cut the end of each line the same way.
    if (nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (QString& l : lines)
            l = Ellipsize(l, fm, width);
    int lineHeight = fm.height();
    int total = lineHeight * (int)lines.size();

    // Only right and bottom change; nothing is drawn and the height of all lines is returned.
    if (nFormat & DT_CALCRECT) {
        int widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l));
        lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + total;
        return total;
    }

    QPainter* p = m_d->Prepare();
    if (!p)
        return total;
    // The rectangle is added to any clip already set; both are in logical coordinates under
    // Prepare's transform.
    if (!(nFormat & DT_NOCLIP)) {
        QRect clip(rc.left, rc.top, rc.Width(), rc.Height());
        if (p->hasClipping())
            p->setClipRect(clip, Qt::IntersectClip);
        else
            p->setClipRect(clip);
    }
    int y = rc.top;
    // Vertical centring and bottom alignment apply only to single-line text; several lines always
    // start at the top.
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER)
            y = rc.top + (rc.Height() - lineHeight) / 2;
        else if (nFormat & DT_BOTTOM)
            y = rc.bottom - lineHeight;
    }
    p->setPen(AfxQColor(m_d->text));
    // A line's width is only needed to place it or to fill behind it; measuring shapes the text
    // as drawing it does again, so plain left-aligned text is not measured.
    const bool measure = (nFormat & (DT_CENTER | DT_RIGHT)) || m_d->bkMode == OPAQUE;
    for (const QString& l : lines) {
        int w = measure ? fm.horizontalAdvance(l) : 0;
        int x = rc.left;
        if (nFormat & DT_CENTER)
            x = rc.left + (rc.Width() - w) / 2;
        else if (nFormat & DT_RIGHT)
            x = rc.right - w;
        // An opaque background fills each line's measured width behind it.
        if (m_d->bkMode == OPAQUE)
            p->fillRect(QRect(x, y, w, lineHeight), AfxQColor(m_d->bk));
        // The text is drawn on its baseline, the font's ascent below the top of the line.
        p->drawText(QPoint(x, y + fm.ascent()), l);
        y += lineHeight;
    }
    // The height of all lines, whether or not any were drawn or seen.
    return total;
}

BOOL CDC::TextOut(int x, int y, const CString& str) {
    return TextOut(x, y, str, str.GetLength());
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    QPainter* p = m_d->Prepare();
    if (!p || !lpszString)
        return FALSE;
    // A negative count is taken as zero, so the text is empty.
    QString text = AfxToQt(CString(lpszString, std::max(0, nCount)));
    QFont font = AfxQFont(m_d->font.get());
    QFontMetrics fm(font);
    // The rotation is undone by restore, so later calls draw unturned.
    p->save();
    // The font's escapement turns the text about its start, in tenths of a degree.
    if (m_d->font && m_d->font->font.lfEscapement) {
        p->translate(x, y);
        // Escapement turns counterclockwise while Qt rotates clockwise, hence the minus: 900 turns
        // the text by -90 degrees so it runs upward.
        p->rotate(-m_d->font->font.lfEscapement / 10.0);
        p->translate(-x, -y);
    }
    if (m_d->bkMode == OPAQUE)
        p->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), AfxQColor(m_d->bk));
    p->setPen(AfxQColor(m_d->text));
    p->drawText(QPoint(x, y + fm.ascent()), text);
    p->restore();
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& str) const {
    return GetTextExtent(str, str.GetLength());
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    QFontMetrics fm(AfxQFont(m_d->font.get()));
    // A null string is measured as empty; the height is the font's line height for any text.
    QString text = AfxToQt(CString(lpszString ? lpszString : "", std::max(0, nCount)));
    return CSize(fm.horizontalAdvance(text), fm.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    QFont f = AfxQFont(m_d->font.get());
    QFontMetrics fm(f);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The font's own height in pixels, whether it was asked for in pixels or in points.
    const int pixels = QFontInfo(f).pixelSize();
    // Internal leading is the line height less the font's pixel size: a 16-pixel line at pixel
    // size 12 gives 4.
    tm->tmInternalLeading = std::max(0, fm.height() - (pixels > 0 ? pixels : fm.height()));
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = f.weight();
    return TRUE;
}

// ---- Blits ----------------------------------------------------------------------------------

namespace {

bool NeedsSource(DWORD rop) {
    // The source takes part when the operation's truth table differs with the source bit.
    BYTE code = (BYTE)(rop >> 16);
    // For a code byte of 0xCC the source-set bits give 0x33 and the source-clear bits 0x00, so the
    // source is read; for 0xF0 both give 0x30, so PatBlt handles it.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

std::optional<QPainter::CompositionMode> SourceMode(DWORD rop) {
    // Operations not listed give no mode and StretchBlt fails. MERGECOPY copies, after StretchBlt
    // itself has combined the source with the brush.
    switch (rop) {
    case SRCCOPY:
        return QPainter::CompositionMode_Source;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE:
        return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY:
        return QPainter::RasterOp_NotSource;
    case NOTSRCERASE:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT:
        return QPainter::RasterOp_NotSourceOrDestination;
    case MERGECOPY:
        return QPainter::CompositionMode_Source;
    default:
        return std::nullopt;
    }
}

// Raster operations leave the unused alpha byte of a 32-bit surface at random; the surface is
// opaque, so it is set back.
void Opaque(QImage* img, const QRect& r) {
    if (!img)
        return;
    // Only the part of the rectangle inside the image is touched.
    QRect c = r & img->rect();
    for (int y = c.top(); y <= c.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
        for (int x = c.left(); x <= c.right(); ++x)
            line[x] |= 0xFF000000u;
    }
}

} // namespace

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    QPainter* p = m_d->Prepare();
    if (!p)
        return FALSE;
    // Swapped or negative sizes are normalized; unsupported operations return FALSE.
    QRect r = QRect(x, y, nWidth, nHeight).normalized();
    switch (dwRop) {
    case PATCOPY:
        p->fillRect(r, m_d->QtBrush());
        break;
    case PATINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, m_d->QtBrush());
        break;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(r, Qt::white);
        break;
    case BLACKNESS:
        p->fillRect(r, Qt::black);
        break;
    case WHITENESS:
        p->fillRect(r, Qt::white);
        break;
    default:
        return FALSE;
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The pixels can be written directly only when the painter is the DC's own and the surface is
    // known; the painter is ended so its drawing lands first, then started again.
    if (m_d->surface && m_d->ownsPainter) {
        p->end();
        Opaque(m_d->surface, r.translated(m_d->org));
        p->begin(m_d->surface);
    }
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    // A blit with source and destination of the same size.
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, DWORD dwRop) {
    // Operations that ignore the source go to PatBlt, so pSrcDC may be null for them.
    if (!NeedsSource(dwRop))
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    auto mode = SourceMode(dwRop);
    if (!mode || !pSrcDC || !pSrcDC->m_d->surface)
        return FALSE;
    DcState& s = *pSrcDC->m_d;
    // The source counts as a mask only while it draws on its own selected monochrome bitmap; the
    // destination is judged the same way.
    bool srcMono = s.bitmap && s.bitmap->mono && s.surface == &s.bitmap->image;
    bool dstMono = m_d->bitmap && m_d->bitmap->mono && m_d->surface == &m_d->bitmap->image;
    // The source rectangle is moved by the source DC's origin into its pixels.
    const QRect srcRect =
        QRect(QPoint(xSrc, ySrc) + s.org, QSize(nSrcWidth, nSrcHeight)).normalized();
    const QSize dstSize = QRect(x, y, nWidth, nHeight).normalized().size();
    // A colour picture whose pixels need no changing below (no mask, pattern or mirroring) is
    // read where it lies, through a view of the source's own pixels.
    const bool bReadInPlace = !srcMono && !dstMono && dwRop != MERGECOPY && nWidth >= 0 &&
                              nHeight >= 0 && nSrcWidth >= 0 && nSrcHeight >= 0 &&
                              s.surface->depth() == 32 && s.surface->rect().contains(srcRect);
    auto sourceView = [&] {
        return QImage(s.surface->constScanLine(srcRect.top()) + (size_t)srcRect.left() * 4,
                      srcRect.width(), srcRect.height(), s.surface->bytesPerLine(),
                      s.surface->format());
    };
    QImage part;
    if (bReadInPlace && srcRect.size() != dstSize) {
        // Stretching (a part of) a large picture, a photo fitted into a window: scaled straight
        // from the source's pixels, which are never copied whole.
        part = sourceView().scaled(dstSize, Qt::IgnoreAspectRatio,
                                   m_d->stretch == HALFTONE ? Qt::SmoothTransformation
                                                            : Qt::FastTransformation);
    } else if (bReadInPlace && s.surface != m_d->surface) {
        // A plain copy into another surface, a buffered window's picture put on the screen:
        // drawn straight from the source's pixels instead of from a copy of them.
        part = sourceView();
    } else {
        // The source's own painter is ended so its drawing reaches the image before the copy, and
        // started again after; the copy also keeps a blit within one surface from reading pixels
        // it is writing.
        if (s.painter && s.ownsPainter)
            s.painter->end();
        part = s.surface->copy(srcRect);
        if (s.painter && s.ownsPainter)
            s.painter->begin(s.surface);
    }
    // Every later step works on 32-bit pixels.
    part = part.convertToFormat(QImage::Format_RGB32);
    if (dstMono && !srcMono) {
        // Colour to mask: the source's background colour becomes white, the rest black.
        QRgb key = AfxQColor(s.bk).rgb() | 0xFF000000u;
        for (int py = 0; py < part.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(py));
            for (int px = 0; px < part.width(); ++px)
                line[px] = (line[px] | 0xFF000000u) == key ? 0xFFFFFFFFu : 0xFF000000u;
        }
    } else if (srcMono && !dstMono) {
        // Mask to colour: white takes the background colour, black the text colour.
        QRgb white = AfxQColor(m_d->bk).rgb(), black = AfxQColor(m_d->text).rgb();
        for (int py = 0; py < part.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(py));
            for (int px = 0; px < part.width(); ++px)
                line[px] = (line[px] & 0xFFFFFF) ? white : black;
        }
    }
    if (dwRop == MERGECOPY) {
        // With a null brush the pattern is black, so every pixel becomes black.
        QColor pat = m_d->HasBrush() ? m_d->QtBrush().color() : QColor(Qt::black);
        for (int py = 0; py < part.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(py));
            for (int px = 0; px < part.width(); ++px)
                line[px] &= pat.rgb();
        }
    }
    // A flip happens on an axis when exactly one of the destination and source sizes is negative:
    // a width of -10 against a source width of 10 flips left to right.
    if (nWidth < 0 || nHeight < 0 || nSrcWidth < 0 || nSrcHeight < 0)
        part = part.mirrored((nWidth < 0) != (nSrcWidth < 0), (nHeight < 0) != (nSrcHeight < 0));
    QRect dst = QRect(x, y, nWidth, nHeight).normalized();
    // The copied picture is scaled here; the picture scaled straight from the source already has
    // the destination's size.
    if (part.size() != dst.size())
        part = part.scaled(dst.size(), Qt::IgnoreAspectRatio,
                           m_d->stretch == HALFTONE ? Qt::SmoothTransformation
                                                    : Qt::FastTransformation);
    QPainter* p = m_d->Prepare();
    if (!p)
        return FALSE;
    p->setCompositionMode(*mode);
    p->drawImage(dst.topLeft(), part);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Copying writes opaque source pixels, so only the raster operations need the alpha repaired.
    if (m_d->surface && m_d->ownsPainter && *mode != QPainter::CompositionMode_Source) {
        p->end();
        Opaque(m_d->surface, dst.translated(m_d->org));
        p->begin(m_d->surface);
    }
    return TRUE;
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                         int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, UINT crTransparent) {
    // The source rectangle is neither normalized nor mirrored, and a missing source or surface
    // gives FALSE.
    if (!pSrcDC || !pSrcDC->m_d->surface)
        return FALSE;
    DcState& s = *pSrcDC->m_d;
    if (s.painter && s.ownsPainter)
        s.painter->end();
    QImage part = s.surface->copy(QRect(QPoint(xSrc, ySrc) + s.org, QSize(nSrcWidth, nSrcHeight)))
                      .convertToFormat(QImage::Format_ARGB32);
    if (s.painter && s.ownsPainter)
        s.painter->begin(s.surface);
    // Pixels of the key colour become fully transparent, so drawing the picture leaves the
    // destination showing there.
    QRgb key = AfxQColor(crTransparent).rgb() & 0xFFFFFF;
    for (int py = 0; py < part.height(); ++py) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(py));
        for (int px = 0; px < part.width(); ++px)
            if ((line[px] & 0xFFFFFF) == key)
                line[px] = 0;
    }
    if (part.width() != nDestWidth || part.height() != nDestHeight)
        part = part.scaled(nDestWidth, nDestHeight);
    QPainter* p = m_d->Prepare();
    if (!p)
        return FALSE;
    p->drawImage(QPoint(xDest, yDest), part);
    return TRUE;
}

// ---- The kinds of DC ------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    // The paint rectangle defaults to the whole client area; during this window's paint event it
    // becomes the box of the invalid region (windows with a backing picture) or the event's
    // rectangle.
    m_ps.hdc = m_hDC;
    WndPrivate* wp = pWnd && pWnd->m_p ? pWnd->m_p.get() : nullptr;
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    if (w)
        m_ps.rcPaint = RECT{0, 0, w->width(), w->height()};
    QtDispatch* d = AfxCurrentQtDispatch();
    if (d && d->event && d->event->type() == QEvent::Paint && d->hwnd == m_hWnd) {
        QRect r = wp && wp->backed ? wp->paintRegion.boundingRect()
                                   : static_cast<QPaintEvent*>(d->event)->rect();
        m_ps.rcPaint = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
    // The first paint DC inside the window's paint draws into the backing picture clipped to the
    // invalid region, or straight onto the widget, and is recorded as the paint painter that
    // client DCs share; any other paint DC draws into a picture never shown.
    if (wp && w && wp->inPaint && !wp->paintPainter) {
        if (wp->backed) {
            AfxEnsureBacking(*wp, w);
            BeginOn(new QPainter(&wp->backing), &wp->backing, true);
            m_d->baseClip = wp->paintRegion;
        } else {
            BeginOn(new QPainter(w), nullptr, true);
        }
        wp->paintPainter = m_d->painter;
    } else {
        m_d->scratch = QImage(std::max(1, w ? w->width() : 1), std::max(1, w ? w->height() : 1),
                              QImage::Format_RGB32);
        BeginOn(new QPainter(&m_d->scratch), &m_d->scratch, true);
    }
    if (w) {
        // The window's font replaces the system font. fErase is TRUE when WM_ERASEBKGND, sent with
        // this DC, returns zero.
        m_d->font = pWnd->m_p->font ? pWnd->m_p->font : m_d->font;
        m_ps.fErase = pWnd->SendMessage(WM_ERASEBKGND, (WPARAM)m_hDC, 0) == 0;
    }
}

CPaintDC::~CPaintDC() {
    CWnd* w = CWnd::FromHandle(m_hWnd);
    // The window's paint painter is cleared only while it is still this DC's.
    if (w && w->m_p && w->m_p->paintPainter == m_d->painter)
        w->m_p->paintPainter = nullptr;
    EndPainting();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    // Three cases: inside the window's paint, a window with a backing picture, and anything else,
    // which draws into a white picture never shown.
    if (pWnd && pWnd->m_p && pWnd->m_p->paintPainter) {
        // Inside the window's own paint the one painter of the widget is shared.
        pWnd->m_p->paintPainter->save();
        BeginOn(pWnd->m_p->paintPainter, nullptr, false);
        m_sharedPainter = true;
    } else if (pWnd && pWnd->m_p && pWnd->m_p->backed && w) {
        // Outside the paint a plain window is drawn on in its picture, which is then shown;
        // the client DCs alive at the same time share one painter.
        WndPrivate& wp = *pWnd->m_p;
        AfxEnsureBacking(wp, w);
        // Only the first client DC of the window makes the painter and owns it; later ones borrow
        // it.
        if (wp.directPainter) {
            BeginOn(wp.directPainter, &wp.backing, false);
        } else {
            BeginOn(new QPainter(&wp.backing), &wp.backing, true);
            wp.directPainter = m_d->painter;
        }
        m_direct = true;
    } else {
        m_d->scratch = QImage(std::max(1, w ? w->width() : 1), std::max(1, w ? w->height() : 1),
                              QImage::Format_RGB32);
        m_d->scratch.fill(Qt::white);
        BeginOn(new QPainter(&m_d->scratch), &m_d->scratch, true);
    }
    if (pWnd && pWnd->m_p && pWnd->m_p->font)
        m_d->font = pWnd->m_p->font;
}

CClientDC::~CClientDC() {
    // The shared painter is handed back in the state it had.
    if (m_sharedPainter && m_d->painter)
        m_d->painter->restore();
    // The window's direct painter is cleared only by the DC that made it and only while it is
    // still that one.
    if (m_direct && m_d->ownsPainter)
        if (CWnd* w = CWnd::FromHandle(m_hWnd);
            w && w->m_p && w->m_p->directPainter == m_d->painter)
            w->m_p->directPainter = nullptr;
    EndPainting();
    // After the painter ends, the window is asked to show what was drawn into its picture.
    if (m_direct)
        AfxShowDirectDrawing(m_hWnd);
}

int DrawText(HDC hDC, LPCTSTR lpString, int nCount, LPRECT lpRect, UINT uFormat) {
    CDC* dc = CDC::FromHandle(hDC);
    // An unknown handle returns 0 without drawing.
    return dc ? dc->DrawText(lpString, nCount, lpRect, uFormat) : 0;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    CDC* dc = CDC::FromHandle(hDC);
    if (!dc || !hbr)
        return 0;
    // The brush is reached through its owner or a wrapper from FromHandle; 1 is returned once the
    // fill has been asked for.
    dc->FillRect(lprc, CBrush::FromHandle(hbr));
    return 1;
}
