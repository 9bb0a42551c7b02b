/*
 * Tests the list, array and map containers from Collections.h, and their runtime-class
 * registration. The helpers at the top walk a container through POSITION handles or indices and
 * copy it into a std::vector, so each test checks a whole container with one assertion. List tests
 * cover insertion, removal during a walk, search, node reuse and element lifetime. Array tests
 * cover growth, insertion, removal and copying. Map tests pin down the exact iteration order that
 * the bucket rule above them gives, so a change to hashing or bucket layout changes those expected
 * vectors.
 */
#include "platform/base/Collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A CObject-derived element holding one int, so typed pointer containers can be checked for
// handing back the right object by reading m_n.
class CItem : public CObject {
public:
    explicit CItem(int n) : m_n(n) {}
    int m_n;
};

// GetNext returns the element at pos and moves pos on; pos becomes null after the tail, which ends
// the loop.
template <class LIST> std::vector<std::string> Forward(const LIST& list) {
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        out.emplace_back((LPCTSTR)list.GetNext(pos));
    return out;
}

// Mirrors Forward from the tail with GetPrev, so the back links can be checked against the forward
// order.
template <class LIST> std::vector<std::string> Backward(const LIST& list) {
    std::vector<std::string> out;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;)
        out.emplace_back((LPCTSTR)list.GetPrev(pos));
    return out;
}

template <class LIST> std::vector<int> Ints(const LIST& list) {
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        out.push_back(list.GetNext(pos));
    return out;
}

// Each element is cast to int, so byte, word, dword and uint arrays can all be compared with one
// IntVec.
template <class ARRAY> std::vector<int> Elements(const ARRAY& array) {
    std::vector<int> out;
    for (int i = 0; i < array.GetSize(); ++i)
        out.push_back((int)array[i]);
    return out;
}

// What project(key, value) makes of each entry, in iteration order.
template <class MAP, class PROJECT> auto Walk(const MAP& map, PROJECT project) {
    // The element type is whatever project returns when called with the map's BASE_KEY and
    // BASE_VALUE, so one walker serves both the int and the string projections.
    std::vector<decltype(project(std::declval<typename MAP::BASE_KEY&>(),
                                 std::declval<typename MAP::BASE_VALUE&>()))>
        out;
    // Value-initialised locals that GetNextAssoc overwrites on every step.
    typename MAP::BASE_KEY key{};
    typename MAP::BASE_VALUE value{};
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        map.GetNextAssoc(pos, key, value);
        out.push_back(project(key, value));
    }
    return out;
}

template <class MAP> std::vector<int> IntKeys(const MAP& map) {
    return Walk(map, [](auto& key, auto&) { return (int)key; });
}
template <class MAP> std::vector<int> IntValues(const MAP& map) {
    return Walk(map, [](auto&, auto& value) { return (int)value; });
}
// Each key is copied into a std::string, so the vectors compare by text rather than by pointer.
template <class MAP> std::vector<std::string> StringKeys(const MAP& map) {
    return Walk(map, [](const CString& key, auto&) { return std::string((LPCTSTR)key); });
}

typedef std::vector<std::string> Strings;
typedef std::vector<int> IntVec;

} // namespace

// ---------------------------------------------------------------------------------------------
// Lists

TEST(List, AddsInsertsAndWalksBothWays) {
    CStringList list;
    EXPECT_TRUE(list.IsEmpty());
    // The positions b and d are kept to show they stay usable while other nodes are inserted
    // around them: after the next three calls the list reads a, b, c, d, e, and b2 then lands
    // right after b.
    POSITION b = list.AddTail("b");
    list.AddHead("a");
    POSITION d = list.AddTail("d");
    list.InsertBefore(d, "c");
    list.InsertAfter(d, "e");
    list.InsertAfter(b, "b2");
    list.InsertBefore(nullptr, "head"); // null position: at the head
    list.InsertAfter(nullptr, "tail");  // null position: at the tail
    const Strings expected = {"head", "a", "b", "b2", "c", "d", "e", "tail"};
    EXPECT_EQ(Forward(list), expected);
    EXPECT_EQ(Backward(list), Strings(expected.rbegin(), expected.rend()));
    EXPECT_EQ(list.GetCount(), 8);
    EXPECT_STREQ(list.GetHead(), "head");
    EXPECT_STREQ(list.GetTail(), "tail");
    // Six insertions later, b still leads to the element it was given for.
    EXPECT_STREQ(list.GetAt(b), "b");
    list.SetAt(b, "B");
    EXPECT_STREQ(list.GetAt(b), "B");
}

TEST(List, RemovesAtEitherEndAndInTheMiddle) {
    CList<int, int> list;
    for (int i = 1; i <= 5; ++i)
        list.AddTail(i);
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 5);
    // Find(3) returns the position of the first 3, which RemoveAt unlinks from the middle of the
    // list.
    list.RemoveAt(list.Find(3));
    EXPECT_EQ(Ints(list), (IntVec{2, 4}));
    // The last two elements are removed through the head and then the tail position, so both ends
    // of the list are checked for being reset to null.
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetTailPosition());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    list.AddHead(9); // the emptied list links up again
    EXPECT_EQ(Ints(list), (IntVec{9}));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(List, RemovingTheElementJustVisitedKeepsTheWalkGoing) {
    CList<int, int> list;
    for (int i = 0; i < 6; ++i)
        list.AddTail(i);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        // The current position has to be saved before GetNext, because GetNext moves pos to the
        // following node. Removing the saved node then leaves pos on a live node: at element 0,
        // pos has already moved to 1 before 0 goes.
        POSITION current = pos;
        if (list.GetNext(pos) % 2 == 0)
            list.RemoveAt(current);
    }
    EXPECT_EQ(Ints(list), (IntVec{1, 3, 5}));
}

TEST(List, StringFindMatchesWholeStringsExactly) {
    CStringList list;
    list.AddTail("张三");
    list.AddTail("abc");
    list.AddTail("ab");
    list.AddTail("ABC");
    // The duplicate "abc" at index 4 is never found, because Find stops at the first match.
    list.AddTail("abc");
    struct Row {
        const char* value;
        int expectedIndex; // -1: not found
    };
    const Row rows[] = {
        {"abc", 1},   {"ab", 2},   {"ABC", 3}, {"a", -1},
        {"abcd", -1}, {"张三", 0}, {"张", -1}, {"", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // FindIndex(-1) is null, so the not-found rows compare Find's null with null.
        EXPECT_EQ(list.Find(row.value), list.FindIndex(row.expectedIndex));
    }
    // The CString overload of Find gives the same result as the char-pointer one.
    EXPECT_EQ(list.Find(CString("ab")), list.FindIndex(2));
}

TEST(List, FindStartsAfterTheGivenPosition) {
    CList<int, int> list;
    for (int v : {7, 8, 7, 9, 7})
        list.AddTail(v);
    // Passing the previous match as the start position makes each search begin after it, so the
    // chain visits the 7s at indexes 0, 2 and 4.
    POSITION first = list.Find(7);
    POSITION second = list.Find(7, first);
    POSITION third = list.Find(7, second);
    EXPECT_EQ(first, list.FindIndex(0));
    EXPECT_EQ(second, list.FindIndex(2));
    EXPECT_EQ(third, list.FindIndex(4));
    EXPECT_EQ(list.Find(7, third), nullptr);
    EXPECT_EQ(list.Find(10), nullptr);
}

TEST(List, FindIndexIsNullOutOfRange) {
    CList<int, int> list;
    for (int v : {10, 11, 12})
        list.AddTail(v);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetAt(list.FindIndex(i)), 10 + i);
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST(List, AddsWholeListsInOrderIncludingItself) {
    CStringList list, other;
    list.AddTail("m");
    other.AddTail("x");
    other.AddTail("y");
    // AddHead with a list puts that list's elements in front in their own order; AddTail appends
    // them.
    list.AddHead(&other);
    list.AddTail(&other);
    EXPECT_EQ(Forward(list), (Strings{"x", "y", "m", "x", "y"}));
    CList<int, int> self;
    self.AddTail(1);
    self.AddTail(2);
    // AddTail(&self) copies the two elements held before the call, giving 1, 2, 1, 2.
    // AddHead(&self) then puts those four in front, making eight.
    self.AddTail(&self);
    self.AddHead(&self);
    EXPECT_EQ(Ints(self), (IntVec{1, 2, 1, 2, 1, 2, 1, 2}));
    // A pointer list handed another pointer list takes its elements, not the list's address.
    int a = 1, b = 2;
    CPtrList ptrs, morePtrs;
    morePtrs.AddTail(&a);
    morePtrs.AddTail(&b);
    ptrs.AddTail(&morePtrs);
    // An ASSERT here, so GetHead is never called on an empty list.
    ASSERT_EQ(ptrs.GetCount(), 2);
    EXPECT_EQ(ptrs.GetHead(), &a);
}

TEST(List, TypedPointerListsHandBackTheirType) {
    CItem one(1), two(2), three(3);
    // The typed wrapper stores CItem pointers in a CPtrList and hands them back as CItem*, so m_n
    // can be read with no cast.
    CTypedPtrList<CPtrList, CItem*> ptrs;
    ptrs.AddTail(&two);
    ptrs.AddHead(&one);
    // Find compares pointers, so three goes directly after two.
    ptrs.InsertAfter(ptrs.Find(&two), &three);
    std::vector<int> seen;
    for (POSITION pos = ptrs.GetHeadPosition(); pos != nullptr;)
        seen.push_back(ptrs.GetNext(pos)->m_n);
    EXPECT_EQ(seen, (IntVec{1, 2, 3}));
    EXPECT_EQ(ptrs.RemoveTail(), &three);
    // GetHead returns a reference, so assigning to it replaces the stored pointer in place.
    ptrs.GetHead() = &three;
    EXPECT_EQ(ptrs.GetHead()->m_n, 3);

    // The same wrapper over CObList must behave in the same way.
    CTypedPtrList<CObList, CItem*> obs;
    obs.AddTail(&one);
    obs.AddTail(&two);
    EXPECT_EQ(obs.Find(&two), obs.GetTailPosition());
    POSITION pos = obs.GetTailPosition();
    EXPECT_EQ(obs.GetPrev(pos)->m_n, 2);
    EXPECT_EQ(obs.GetPrev(pos)->m_n, 1);
    // GetPrev on the head node sets pos to null.
    EXPECT_EQ(pos, nullptr);
}

// Nodes come from blocks and go back on a free list: random adds, inserts and removals, checked
// against a model as they go, must keep every handed-out position on its own element.
TEST(List, PositionsStayOnTheirElementsWhileNodesAreReused) {
    // The same random workload is run with several block sizes, one fresh list for each.
    for (int nBlockSize : {1, 3, 10, 64}) {
        SCOPED_TRACE(nBlockSize);
        CList<int, int> list(nBlockSize);
        std::vector<std::pair<POSITION, int>> model; // in list order
        // A fixed seed for each block size makes every run take the same steps, so a failure
        // repeats.
        std::mt19937 rng(7 + nBlockSize);
        int next = 0;
        for (int step = 0; step < 600; ++step) {
            // Ops 0 to 3 add an element and ops 4 and 5 remove one, so adds outnumber removals two
            // to one and the list grows as the run goes on.
            const int op = (int)(rng() % 6);
            // The index is drawn before the op is known; ops 0 and 1 ignore it.
            const size_t at = model.empty() ? 0 : rng() % model.size();
            const int value = next++;
            // An empty model forces AddHead, because every other op needs an existing position.
            if (op == 0 || model.empty()) {
                model.insert(model.begin(), {list.AddHead(value), value});
            } else if (op == 1) {
                model.push_back({list.AddTail(value), value});
            } else if (op == 2) {
                POSITION pos = list.InsertBefore(model[at].first, value);
                // The new pair goes into the model at the same index the list used, so model order
                // always matches list order.
                model.insert(model.begin() + (long)at, {pos, value});
            } else if (op == 3) {
                POSITION pos = list.InsertAfter(model[at].first, value);
                model.insert(model.begin() + (long)at + 1, {pos, value});
            } else {
                list.RemoveAt(model[at].first);
                model.erase(model.begin() + (long)at);
            }
            ASSERT_EQ(list.GetCount(), (int)model.size());
            // A full check runs every 50 steps, and on every step while fewer than three elements
            // remain, when insertions and removals touch the head and tail links.
            if (step % 50 == 0 || model.size() < 3) {
                std::vector<int> expected;
                for (const auto& [pos, v] : model) {
                    ASSERT_EQ(list.GetAt(pos), v);
                    expected.push_back(v);
                }
                ASSERT_EQ(Ints(list), expected);
                std::vector<int> backward;
                for (POSITION pos = list.GetTailPosition(); pos != nullptr;)
                    backward.push_back(list.GetPrev(pos));
                ASSERT_EQ(backward, IntVec(expected.rbegin(), expected.rend()));
            }
            if (step == 300) { // emptied half way: the list starts again from nothing
                list.RemoveAll();
                model.clear();
                EXPECT_EQ(list.GetHeadPosition(), nullptr);
            }
        }
    }
}

namespace {

// Counts live copies, and refuses to be copied while copies are refused.
struct CCounted {
    // Constructions minus destructions; the lifetime test expects it to start and end at zero.
    static inline int s_nLive = 0;
    // While set, the copy constructor throws before it counts itself, so a refused copy leaves
    // s_nLive unchanged.
    static inline bool s_bRefuseCopies = false;
    int n;
    explicit CCounted(int value) : n(value) { ++s_nLive; }
    CCounted(const CCounted& other) : n(other.n) {
        if (s_bRefuseCopies)
            throw std::runtime_error("copy refused");
        ++s_nLive;
    }
    // Assignment copies n and leaves the count alone.
    CCounted& operator=(const CCounted&) = default;
    ~CCounted() { --s_nLive; }
};

} // namespace

TEST(List, DestroysEveryElementOnceWhateverRemovesIt) {
    {
        CList<CCounted, const CCounted&> list(4);
        for (int i = 0; i < 10; ++i)
            list.AddTail(CCounted(i));
        EXPECT_EQ(CCounted::s_nLive, 10);
        list.RemoveAt(list.FindIndex(3));
        // The returned element is a temporary gone by the end of the statement, so three removals
        // bring the count from 10 to 7.
        EXPECT_EQ(list.RemoveHead().n, 0);
        EXPECT_EQ(list.RemoveTail().n, 9);
        EXPECT_EQ(CCounted::s_nLive, 7);
        // A copy that throws leaves the list as it was, and usable.
        CCounted::s_bRefuseCopies = true;
        // The temporary CCounted(99) is counted, then destroyed, so the count returns to 7 only if
        // the list keeps nothing from the failed add.
        EXPECT_THROW(list.AddTail(CCounted(99)), std::runtime_error);
        EXPECT_THROW(list.InsertAfter(list.GetHeadPosition(), CCounted(98)), std::runtime_error);
        CCounted::s_bRefuseCopies = false;
        EXPECT_EQ(list.GetCount(), 7);
        EXPECT_EQ(CCounted::s_nLive, 7);
        list.AddTail(CCounted(10));
        std::vector<int> values;
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
            values.push_back(list.GetNext(pos).n);
        // Values 3, 0 and 9 were removed earlier and 10 was added; the two refused values are
        // absent.
        EXPECT_EQ(values, (IntVec{1, 2, 4, 5, 6, 7, 8, 10}));
        list.RemoveAll();
        EXPECT_EQ(CCounted::s_nLive, 0);
        list.AddTail(CCounted(1));
        // These two are left in the list when it goes out of scope, for its destructor to account
        // for.
        list.AddTail(CCounted(2));
        // An empty list whose first copy throws holds nothing afterwards either.
        CList<CCounted, const CCounted&> other;
        CCounted::s_bRefuseCopies = true;
        EXPECT_THROW(other.AddHead(CCounted(5)), std::runtime_error);
        CCounted::s_bRefuseCopies = false;
        EXPECT_TRUE(other.IsEmpty());
    }
    EXPECT_EQ(CCounted::s_nLive, 0); // the rest went with the list
}

// ---------------------------------------------------------------------------------------------
// Arrays

TEST(Array, SetSizeGrowsWithZeroesAndShrinks) {
    CArray<int, int> array;
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetUpperBound(), -1);
    EXPECT_EQ(array.GetData(), nullptr);
    array.Add(5);
    // The second argument is the growth step and does not change the size; the three new elements
    // start at zero.
    array.SetSize(4, 10);
    EXPECT_EQ(Elements(array), (IntVec{5, 0, 0, 0}));
    EXPECT_EQ(array.GetUpperBound(), 3);
    array.SetSize(2);
    EXPECT_EQ(Elements(array), (IntVec{5, 0}));
    // FreeExtra leaves the count as it was.
    array.FreeExtra();
    EXPECT_EQ(array.GetCount(), 2);

    // A pointer array grown by SetSize fills its new slots with null.
    CPtrArray ptrs;
    ptrs.SetSize(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ptrs[i], nullptr);
}

TEST(Array, InsertsElementsAndArrays) {
    struct Row {
        const char* name;
        IntVec start;
        int index;
        int value;
        int count;
        IntVec expected;
    };
    const Row rows[] = {
        {"front", {1, 2}, 0, 9, 1, {9, 1, 2}},
        {"middle, repeated", {1, 2}, 1, 9, 3, {1, 9, 9, 9, 2}},
        {"at the end", {1, 2}, 2, 9, 1, {1, 2, 9}},
        {"past the end grows", {1, 2}, 4, 9, 2, {1, 2, 0, 0, 9, 9}},
        {"into an empty array", {}, 0, 9, 1, {9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CUIntArray array;
        for (int v : row.start)
            array.Add(v);
        // For the past-the-end row, index 4 is two beyond the size of 2, so slots 2 and 3 are
        // filled with zero before the two 9s go in.
        array.InsertAt(row.index, row.value, row.count);
        EXPECT_EQ(Elements(array), row.expected);
    }

    CDWordArray target, source;
    for (DWORD v : {1u, 2u, 3u})
        target.Add(v);
    for (DWORD v : {7u, 8u})
        source.Add(v);
    // Both elements of the source go in at index 1, pushing 2 and 3 back.
    target.InsertAt(1, &source);
    EXPECT_EQ(Elements(target), (IntVec{1, 7, 8, 2, 3}));
    target.InsertAt(0, &target); // an array inserted into itself copies what it held before
    EXPECT_EQ(Elements(target), (IntVec{1, 7, 8, 2, 3, 1, 7, 8, 2, 3}));
}

TEST(Array, RemovesRanges) {
    struct Row {
        int index;
        int count;
        IntVec expected;
    };
    const Row rows[] = {
        {0, 1, {1, 2, 3, 4}},
        {1, 2, {0, 3, 4}},
        {4, 1, {0, 1, 2, 3}},
        {0, 5, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << "+" << row.count);
        CWordArray array;
        for (int i = 0; i < 5; ++i)
            array.Add((WORD)i);
        // Removes count elements starting at index and closes the gap.
        array.RemoveAt(row.index, row.count);
        EXPECT_EQ(Elements(array), row.expected);
    }
}

TEST(Array, SetAtGrowAppendAndCopy) {
    CByteArray array;
    // SetAtGrow on an empty array fills indexes 0 to 2 with zero, then sets index 3.
    array.SetAtGrow(3, 0xAB);
    EXPECT_EQ(Elements(array), (IntVec{0, 0, 0, 0xAB}));
    array.SetAtGrow(0, 1);
    array.SetAtGrow(5, array[3]); // the source element lives in the array being grown
    EXPECT_EQ(Elements(array), (IntVec{1, 0, 0, 0xAB, 0, 0xAB}));

    CArray<int, int> a, b;
    a.Add(1);
    a.Add(2);
    b.Add(3);
    // Append returns the index where the appended elements begin: 2 here, then 3 for the
    // self-append, which copies the three elements a held before the call.
    EXPECT_EQ(a.Append(b), 2);
    EXPECT_EQ(a.Append(a), 3);
    EXPECT_EQ(Elements(a), (IntVec{1, 2, 3, 1, 2, 3}));
    // Copy replaces b's contents with a's.
    b.Copy(a);
    EXPECT_EQ(Elements(b), Elements(a));
    // Both ElementAt and GetData give write access to the stored elements.
    b.ElementAt(0) = 42;
    b.GetData()[1] = 43;
    EXPECT_EQ(b.GetAt(0), 42);
    EXPECT_EQ(b[1], 43);
    EXPECT_EQ(a[0], 1); // a copy, not shared storage
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(Array, StringAndTypedPointerArrays) {
    CStringArray strings;
    strings.Add("甲");
    strings.Add(CString("乙"));
    // InsertAt shifts 乙 to index 2; SetAt then overwrites 甲 at index 0.
    strings.InsertAt(1, "丙");
    strings.SetAt(0, "丁");
    EXPECT_STREQ(strings[0], "丁");
    EXPECT_STREQ(strings[1], "丙");
    EXPECT_STREQ(strings.GetAt(2), "乙");
    // The argument refers to an element of the array being added to.
    strings.Add(strings[0]);
    EXPECT_STREQ(strings[3], "丁");

    CItem one(1), two(2);
    CTypedPtrArray<CObArray, CItem*> items;
    items.Add(&one);
    // Growing to index 2 leaves index 1 null until it is set.
    items.SetAtGrow(2, &two);
    EXPECT_EQ(items.GetAt(1), nullptr);
    items[1] = &two;
    items.ElementAt(0) = &two;
    EXPECT_EQ(items[0]->m_n, 2);
    EXPECT_EQ(items.GetAt(1)->m_n, 2);
    EXPECT_EQ(items.GetSize(), 3);
}

// ---------------------------------------------------------------------------------------------
// Maps. The expected orders below are worked out from the bucket rule: integer key k lands in
// bucket ((UINT)k >> 4) % size; a string's hash is h = h * 33 + c over its bytes taken as signed
// chars; a new key goes to the head of its bucket; iteration walks buckets 0, 1, 2, ...

TEST(Map, IntegerKeysIterateInBucketOrder) {
    struct Row {
        const char* name;
        UINT tableSize;
        IntVec inserted;
        IntVec expected;
    };
    const Row rows[] = {
        // buckets (size 17): 1, 272, 0, 5 -> 0; 16, 17, 300 -> 1; 32 -> 2
        {"collisions", 17, {1, 16, 17, 32, 300, 272, 0, 5}, {5, 0, 272, 1, 300, 17, 16, 32}},
        // -1 is 0xFFFFFFFF: 0x0FFFFFFF % 17 = 15, the bucket of 240
        {"negative key", 17, {-1, 240, 16}, {16, 240, -1}},
        // size 7: 16 -> 1, 112 -> 0, 48 -> 3, 1 -> 0
        {"smaller table", 7, {16, 112, 48, 1}, {1, 112, 16, 48}},
        {"single bucket", 1, {3, 1, 2}, {2, 1, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // InitHashTable runs while the map is still empty, the only time it changes the size. In
        // the single-bucket row every key lands in bucket 0 and each new key goes to the head, so
        // inserting 3, 1, 2 iterates as 2, 1, 3.
        CMap<int, int, int, int> map;
        map.InitHashTable(row.tableSize);
        for (int key : row.inserted)
            map[key] = key * 10;
        EXPECT_EQ(IntKeys(map), row.expected);
        EXPECT_EQ(map.GetCount(), (int)row.inserted.size());
        for (int key : row.inserted) {
            int value = 0;
            EXPECT_TRUE(map.Lookup(key, value));
            EXPECT_EQ(value, key * 10);
        }
    }
}

TEST(Map, EveryIntegerKeyTypeSharesTheOrder) {
    const IntVec inserted = {1, 16, 17, 32, 300, 272, 0, 5};
    const IntVec expected = {5, 0, 272, 1, 300, 17, 16, 32};
    // With no InitHashTable call every map keeps its default size of 17, so the order is that of
    // the collisions row.
    CMap<UINT, UINT, int, int> uints;
    CMap<DWORD, DWORD, CString, LPCTSTR> dwords;
    CMapWordToPtr words;
    CMapWordToOb wordObs;
    for (int key : inserted) {
        uints.SetAt(key, key);
        dwords.SetAt(key, "x");
        // Every inserted key is below 65536, so the WORD casts keep the same values and the same
        // buckets.
        words.SetAt((WORD)key, nullptr);
        wordObs.SetAt((WORD)key, nullptr);
    }
    EXPECT_EQ(IntKeys(uints), expected);
    EXPECT_EQ(IntKeys(dwords), expected);
    EXPECT_EQ(IntKeys(words), expected);
    EXPECT_EQ(IntKeys(wordObs), expected);
}

TEST(Map, StringKeysIterateInBucketOrderWithSignedBytes) {
    // Buckets (size 17): "ab" 1; "F" 2; "张" (D5 C5) 2; "三" (C8 FD) 3; "张三" 4; "a" 12;
    // "b" 13; "ba" 16. Taking GBK bytes as unsigned would put "张" in bucket 1 instead.
    const Strings inserted = {"F", "ab", "a", "张三", "张", "三", "b", "ba"};
    const Strings expected = {"ab", "张", "F", "三", "张三", "a", "b", "ba"};

    // Six map types with string keys, taken as char pointers, CString references or CString
    // values; all must hash the bytes the same way.
    CMapStringToPtr toPtr;
    CMapStringToString toString;
    CMapStringToOb toOb;
    CMap<CString, LPCTSTR, int, int> byPointer;
    CMap<CString, const CString&, int, int> byReference;
    CMap<CString, CString, int, int> byValue;
    for (const std::string& key : inserted) {
        toPtr.SetAt(key.c_str(), nullptr);
        toString.SetAt(key.c_str(), key.c_str());
        toOb.SetAt(key.c_str(), nullptr);
        byPointer[key.c_str()] = 1;
        byReference[CString(key.c_str())] = 1;
        byValue[CString(key.c_str())] = 1;
    }
    EXPECT_EQ(StringKeys(toPtr), expected);
    EXPECT_EQ(StringKeys(toString), expected);
    EXPECT_EQ(StringKeys(toOb), expected);
    EXPECT_EQ(StringKeys(byPointer), expected);
    EXPECT_EQ(StringKeys(byReference), expected);
    EXPECT_EQ(StringKeys(byValue), expected);

    CString value;
    EXPECT_TRUE(toString.Lookup("张三", value));
    EXPECT_STREQ(value, "张三");
    // A trailing space makes a different key.
    EXPECT_FALSE(toString.Lookup("张三 ", value));
    // Keys compare with case, so "AB" does not match the stored "ab".
    EXPECT_FALSE(toString.Lookup("AB", value));
}

TEST(Map, ReAddingAKeyMovesItToTheHeadOfItsBucket) {
    CMap<int, int, int, int> map;
    for (int key : {1, 272, 0}) // all in bucket 0
        map[key] = key;
    EXPECT_EQ(IntKeys(map), (IntVec{0, 272, 1}));
    map.SetAt(1, 100); // an existing key keeps its place
    EXPECT_EQ(IntKeys(map), (IntVec{0, 272, 1}));
    EXPECT_TRUE(map.RemoveKey(272));
    EXPECT_FALSE(map.RemoveKey(272));
    EXPECT_EQ(IntKeys(map), (IntVec{0, 1}));
    map[272] = 5;
    // Added again after its removal, 272 goes to the head of bucket 0, ahead of 0.
    EXPECT_EQ(IntKeys(map), (IntVec{272, 0, 1}));
    EXPECT_TRUE(map.RemoveKey(1));   // the tail of a chain
    EXPECT_TRUE(map.RemoveKey(272)); // the head of a chain
    EXPECT_EQ(IntKeys(map), (IntVec{0}));
    int value = -1;
    EXPECT_FALSE(map.Lookup(272, value));
    // A failed Lookup leaves its output argument unchanged.
    EXPECT_EQ(value, -1);
}

TEST(Map, HashTableSizeChangesOnlyWhileEmpty) {
    CMap<int, int, int, int> map;
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    map.InitHashTable(7);
    EXPECT_EQ(map.GetHashTableSize(), 7u);
    map.InitHashTable(0); // would leave no bucket to put anything in
    EXPECT_EQ(map.GetHashTableSize(), 7u);
    map[16] = 1;
    map[112] = 2;
    map.InitHashTable(31); // not empty: the entries stay where they are
    EXPECT_EQ(map.GetHashTableSize(), 7u);
    // In the 7-bucket table 112 goes to bucket 0 ((112 >> 4) % 7 = 0) and 16 to bucket 1, so 112
    // comes first.
    EXPECT_EQ(IntKeys(map), (IntVec{112, 16}));
    EXPECT_EQ(map[16], 1);
    map.RemoveAll();
    EXPECT_EQ(map.GetHashTableSize(), 7u); // RemoveAll keeps the size
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.InitHashTable(31, FALSE);
    map[16] = 1;
    map[112] = 2; // size 31: 16 -> 1, 112 -> 7
    EXPECT_EQ(IntKeys(map), (IntVec{16, 112}));
}

// Fills a map with keys[i] -> i, then finds every entry, walks them all once (removing every
// third as it is visited), and finds exactly the rest afterwards. A walk that never ends fails
// rather than hangs: it stops after one step more than there are entries.
template <class KEY, class ARG_KEY>
void CheckEveryEntryKept(const std::vector<KEY>& keys, BOOL grow) {
    CMap<KEY, ARG_KEY, int, int> map;
    // grow is passed to SetGrowth; the checks below expect the table size to change as entries are
    // added only when grow is TRUE.
    map.SetGrowth(grow);
    const int count = (int)keys.size();
    // size follows the current table size and sizeBefore the size just before the latest change;
    // countAtLastGrowth is how many keys were present at that change.
    UINT size = map.GetHashTableSize(), sizeBefore = 0;
    int countAtLastGrowth = 0;
    for (int i = 0; i < count; ++i) {
        map[keys[i]] = i;
        if (map.GetHashTableSize() != size) {
            sizeBefore = size;
            size = map.GetHashTableSize();
            countAtLastGrowth = i;
        }
    }
    ASSERT_EQ(map.GetCount(), count);
    if (grow) {
        // The table must end with at least half as many buckets as entries: 2500 or more for 5000
        // keys.
        EXPECT_GE(size, (UINT)count / 2);
        // The keys were chosen so that most entries present at the last growth change bucket
        // then: a table that placed them by its old size would lose them.
        int moved = 0;
        // Bucket numbers here use HashKey modulo the table size, as in the rule above the map
        // tests.
        for (int i = 0; i < countAtLastGrowth; ++i)
            if (HashKey<ARG_KEY>(keys[i]) % size != HashKey<ARG_KEY>(keys[i]) % sizeBefore)
                ++moved;
        ASSERT_GT(moved, countAtLastGrowth / 2) << "keys that do not test the growth";
    } else {
        // A map that may not grow keeps the default 17 buckets however many entries it holds.
        EXPECT_EQ(size, 17u);
    }

    for (int i = 0; i < count; ++i) {
        int value = -1;
        ASSERT_TRUE(map.Lookup(keys[i], value)) << i;
        EXPECT_EQ(value, i);
    }
    std::vector<int> visits(count);
    int steps = 0;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr && steps <= count; ++steps) {
        KEY key;
        int value = -1;
        map.GetNextAssoc(pos, key, value);
        ASSERT_TRUE(value >= 0 && value < count) << value;
        ++visits[value];
        // Every third value is removed while its own entry is the one just visited.
        if (value % 3 == 0) {
            EXPECT_TRUE(map.RemoveKey(key)) << value;
        }
    }
    EXPECT_EQ(steps, count);
    EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), count) << "each entry visited once";

    // Multiples of 3 from 0 to count-1 number (count+2)/3; for 5000 entries that is 1667 removed
    // and 3333 kept.
    const int kept = count - (count + 2) / 3;
    EXPECT_EQ(map.GetCount(), kept);
    for (int i = 0; i < count; ++i) {
        int value = -1;
        EXPECT_EQ(map.Lookup(keys[i], value), i % 3 != 0) << i;
        if (i % 3 != 0) {
            EXPECT_EQ(value, i);
        }
        // RemoveKey succeeds exactly for the kept keys, so the map is empty after the loop.
        EXPECT_EQ(map.RemoveKey(keys[i]), i % 3 != 0) << i;
    }
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

// A map allowed to grow keeps every entry findable, visits each once, and lets the entry just
// visited be removed; one that is not keeps its table (and so its order) however full it gets.
// The keys of each type hash all over the grown table, far beyond the size it had before, and
// are many enough for it to grow several times.
TEST(Map, GrowingTableKeepsEveryEntry) {
    const int count = 5000;
    std::vector<DWORD> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back((DWORD)i * 2654435761u); // odd factor: all distinct, hashes spread
    struct Item {
        char bytes[16];
    };
    std::vector<Item> items(count); // a hash per item: addresses 16 bytes apart
    std::vector<void*> pointers;
    for (Item& item : items)
        pointers.push_back(&item);
    std::vector<CString> names;
    for (int i = 0; i < count; ++i) {
        CString name;
        // Each name is a GBK prefix plus the decimal index, so all 5000 are distinct.
        name.Format("联系人%d", i);
        names.push_back(name);
    }
    // The fixed-size run goes first, then the growing one; each call builds its own map.
    for (BOOL grow : {FALSE, TRUE}) {
        SCOPED_TRACE(grow ? "growing" : "fixed");
        {
            SCOPED_TRACE("numbers");
            CheckEveryEntryKept<DWORD, DWORD>(numbers, grow);
        }
        {
            SCOPED_TRACE("pointers");
            CheckEveryEntryKept<void*, void*>(pointers, grow);
        }
        {
            SCOPED_TRACE("strings");
            CheckEveryEntryKept<CString, LPCTSTR>(names, grow);
        }
    }
}

TEST(Map, NewValuesStartEmptyAndLookupLeavesTheMapAlone) {
    CMapStringToString strings;
    // operator[] on a missing key inserts it with an empty value, which raises the count to 1.
    EXPECT_TRUE(strings["新"].IsEmpty());
    EXPECT_EQ(strings.GetCount(), 1);
    CMap<int, int, void*, void*> pointers;
    EXPECT_EQ(pointers[3], nullptr);
    void* found = &found;
    // A Lookup miss adds nothing, so the count stays at 1.
    EXPECT_FALSE(pointers.Lookup(4, found));
    EXPECT_EQ(pointers.GetCount(), 1);
    // PLookup returns a pointer to the stored pair, or null when the key is absent.
    EXPECT_EQ(pointers.PLookup(4), nullptr);
    ASSERT_NE(pointers.PLookup(3), nullptr);
    EXPECT_EQ(pointers.PLookup(3)->key, 3);
}

TEST(Map, RemovingEachEntryAsItIsVisitedEmptiesTheMap) {
    CMap<int, int, int, int> map;
    // Keys 0, 3, ..., 99 make 34 entries.
    for (int key = 0; key < 100; key += 3)
        map[key] = key;
    int visited = 0;
    int key, value;
    // GetNextAssoc has already moved pos on before RemoveKey deletes the entry it just returned.
    for (POSITION pos = map.GetStartPosition(); pos != nullptr; ++visited) {
        map.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(map.RemoveKey(key));
    }
    EXPECT_EQ(visited, 34);
    EXPECT_TRUE(map.IsEmpty());
}

TEST(Map, PairWalkMatchesPositionWalk) {
    CMap<int, int, int, int> map;
    for (int key : {1, 16, 17, 32, 300, 272, 0, 5})
        map[key] = -key;
    IntVec keys;
    // PGetFirstAssoc and PGetNextAssoc step through the same pairs as GetStartPosition and
    // GetNextAssoc, in the same order.
    for (auto* pPair = map.PGetFirstAssoc(); pPair != nullptr; pPair = map.PGetNextAssoc(pPair)) {
        keys.push_back(pPair->key);
        EXPECT_EQ(pPair->value, -pPair->key);
    }
    EXPECT_EQ(keys, IntKeys(map));
}

TEST(Map, TypedPointerMaps) {
    CItem one(1), two(2);
    // A typed map over CMapStringToOb that stores CItem pointers and returns them as CItem*.
    CTypedPtrMap<CMapStringToOb, CString, CItem*> byName;
    byName.SetAt("一", &one);
    byName["二"] = &two;
    CItem* found = nullptr;
    EXPECT_TRUE(byName.Lookup("一", found));
    EXPECT_EQ(found, &one);
    EXPECT_TRUE(byName.RemoveKey("一"));
    EXPECT_FALSE(byName.Lookup("一", found));
    CString name;
    POSITION pos = byName.GetStartPosition();
    byName.GetNextAssoc(pos, name, found);
    EXPECT_STREQ(name, "二");
    EXPECT_EQ(found->m_n, 2);
    // With one entry left, a single GetNextAssoc ends the walk.
    EXPECT_EQ(pos, nullptr);

    // Pointer keys and pointer values, each typed as CItem*.
    CTypedPtrMap<CMapPtrToPtr, CItem*, CItem*> partner;
    partner[&one] = &two;
    partner[&two] = &one;
    EXPECT_TRUE(partner.Lookup(&one, found));
    EXPECT_EQ(found, &two);
    EXPECT_EQ(partner.GetCount(), 2);
}

namespace {
// A date key; the map needs operator== to tell keys in the same bucket apart.
struct SDay {
    int y, m, d;
    bool operator==(const SDay& o) const { return y == o.y && m == o.m && d == o.d; }
};
} // namespace

// A key class brings its own hash, as dates do for the per-date maps.
template <> inline UINT HashKey<SDay>(SDay key) {
    // XOR of the three fields; dates with equal XOR share a bucket and are told apart by
    // operator==.
    return (UINT)(key.y ^ key.m ^ key.d);
}

TEST(Map, KeyClassHashServesValueAndReferenceArguments) {
    // 2024^1^1 = 2024 -> bucket 1; 2024^1^2 = 2027 -> 4; 2024^2^3 = 2025 -> 2
    const SDay inserted[] = {{2024, 1, 2}, {2024, 1, 1}, {2024, 2, 3}};
    CMap<SDay, SDay, int, int> byValue;
    CMap<SDay, const SDay&, int, int> byReference;
    for (const SDay& day : inserted) {
        byValue[day] = day.d;
        byReference[day] = day.d;
    }
    // Buckets 1, 2 and 4 hold the days 1, 3 and 2, so the values come out as 1, 3, 2 for both
    // argument kinds.
    EXPECT_EQ(IntValues(byValue), (IntVec{1, 3, 2}));
    EXPECT_EQ(IntValues(byReference), (IntVec{1, 3, 2}));
    int value = 0;
    EXPECT_TRUE(byReference.Lookup(SDay{2024, 2, 3}, value));
    EXPECT_EQ(value, 3);
}

// ---------------------------------------------------------------------------------------------

namespace {
class CNameList : public CStringList {
    // DECLARE_SERIAL and IMPLEMENT_SERIAL make CNameList a serializable runtime class, with
    // CStringList as its base and schema 1, so it can be created by name.
    DECLARE_SERIAL(CNameList)
};
IMPLEMENT_SERIAL(CNameList, CStringList, 1)
} // namespace

TEST(Collections, AreRuntimeClassesThatDerivedClassesCanBuildOn) {
    for (const char* name : {"CObList", "CPtrList", "CStringList", "CByteArray", "CWordArray",
                             "CDWordArray", "CUIntArray", "CPtrArray", "CObArray", "CStringArray",
                             "CMapStringToPtr", "CMapStringToString", "CMapStringToOb",
                             "CMapPtrToPtr", "CMapWordToPtr", "CMapWordToOb"}) {
        SCOPED_TRACE(name);
        // FromName finds a class by its registered name and returns null for an unknown one.
        CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr);
        EXPECT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    }
    // CreateObject builds a new object of the named class; the unique_ptr deletes it when the test
    // ends.
    std::unique_ptr<CObject> names(CRuntimeClass::CreateObject("CNameList"));
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->IsKindOf(RUNTIME_CLASS(CStringList)));
    // CStringList does not derive from CObList, so a CNameList is not a kind of CObList.
    EXPECT_FALSE(names->IsKindOf(RUNTIME_CLASS(CObList)));
    std::unique_ptr<CObject> strings(CRuntimeClass::CreateObject("CStringArray"));
    ASSERT_NE(strings, nullptr);
    // CStringArray can be created by name and reports itself as serializable.
    EXPECT_TRUE(strings->IsSerializable());
}
