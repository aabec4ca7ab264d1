/*
 * Exercises the reference-counted lists, the object guard and the lookup that leads from an
 * interface pointer back to the TObject behind it. The factories return shared pointers to
 * interfaces; the string list tests edit through the interface and compare the resulting lines,
 * while the guard tests watch the order in which objects die. Small local classes give the lookup
 * its cases: an object without TObject, one that has it as a second base, one that names another
 * object, and one behind two interfaces.
 */
#include "foundation/text/QoLists.h"

#include <gtest/gtest.h>

#include "foundation/core/QoExceptions.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Copies the lines out, so that one comparison checks their number, order and text together.
std::vector<String> Lines(const IStringList& list) { return list.GetList().ToVector(); }

// ---- IStringList --------------------------------------------------------------------

TEST(QoListsStringList, StartsWithTheLinesOfItsText) {
  EXPECT_EQ(NewStringList()->GetCount(), 0);
  EXPECT_EQ(NewStringList(u"")->GetCount(), 0);
  // CR LF, a lone LF and a lone CR each end a line, and the final break adds no empty line.
  // GetText then writes CR LF after each line, the last one included.
  auto list = NewStringList(u"a\r\nb\nc\r");
  EXPECT_EQ(Lines(*list), (std::vector<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(list->GetText(), u"a\r\nb\r\nc\r\n");
}

TEST(QoListsStringList, ForwardsEditingToTheOwnedList) {
  auto list = NewStringList();
  EXPECT_EQ(list->Add(u"b"), 0);
  EXPECT_EQ(list->AddFmt(u"%s=%d", {u"n", 42}), 1);
  list->Insert(0, u"a");
  // The marker lives on the stack, so the list may store its address but must not free it. It is
  // compared by address only.
  TObject marker;
  EXPECT_EQ(list->AddObject(u"o", &marker), 3);
  list->InsertObject(1, u"i", &marker);
  // The steps build a, b, n=42, o, and inserting i at index 1 then moves the last three up by one.
  EXPECT_EQ(Lines(*list), (std::vector<String>{u"a", u"i", u"b", u"n=42", u"o"}));
  EXPECT_EQ(list->GetObject(1), &marker);
  EXPECT_EQ(list->GetObject(0), nullptr);
  list->SetObject(0, &marker);
  EXPECT_EQ(list->GetObject(0), &marker);

  list->SetString(2, u"B");
  list->SetLast(u"last");
  EXPECT_EQ(list->GetString(2), u"B");
  EXPECT_EQ(list->GetLast(), u"last");
  // Removes "i", so B, set at index 2, moves down to index 1 and four lines remain.
  list->Delete(1);
  EXPECT_EQ(list->GetCommaText(), u"a,B,n=42,last");
  EXPECT_EQ(&list->GetList(), &list->GetList());
  list->GetList().Add(u"direct");
  EXPECT_EQ(list->GetCount(), 5) << "GetList is the list itself, not a copy";

  // Assigning replaces the whole content. The quotes keep the blank inside one item; they are not
  // part of it.
  list->SetCommaText(u"x,\"y z\"");
  EXPECT_EQ(Lines(*list), (std::vector<String>{u"x", u"y z"}));
  list->SetText(u"p\r\nq");
  EXPECT_EQ(Lines(*list), (std::vector<String>{u"p", u"q"}));
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(QoListsStringList, LastOfAnEmptyListRaisesTheListIndexError) {
  auto list = NewStringList();
  // The unary plus turns both lambdas into plain function pointers, which gives the braced list a
  // single element type. The last index is the count less one, hence the -1 in the message of an
  // empty list.
  for (auto op : {+[](IStringList& l) { l.GetLast(); }, +[](IStringList& l) { l.SetLast(u"x"); }}) {
    try {
      op(*list);
      ADD_FAILURE();
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), u"List index out of bounds (-1)");
    }
  }
  EXPECT_THROW(list->GetString(0), EListError);
  EXPECT_THROW(list->Delete(0), EListError);
}

TEST(QoListsStringList, SearchesFollowCaseSensitivityAndSorting) {
  auto list = NewStringList(u"Beta\r\nalpha\r\nGamma");
  EXPECT_FALSE(list->GetCaseSensitive());
  EXPECT_TRUE(list->Contains(u"BETA"));
  EXPECT_EQ(list->IndexOf(u"ALPHA"), 1);
  list->SetCaseSensitive(true);
  EXPECT_TRUE(list->GetCaseSensitive());
  EXPECT_FALSE(list->Contains(u"BETA"));
  EXPECT_EQ(list->IndexOf(u"alpha"), 1);
  list->SetCaseSensitive(false);

  list->SetSorted(true);
  EXPECT_TRUE(list->GetSorted());
  EXPECT_EQ(Lines(*list), (std::vector<String>{u"alpha", u"Beta", u"Gamma"}));
  int index = -1;
  EXPECT_TRUE(list->Find(u"beta", index));
  EXPECT_EQ(index, 1);
  // A failed search still sets the index, to the place where the text would be inserted: "delta"
  // belongs between Beta at 1 and Gamma at 2, so it gives 2.
  EXPECT_FALSE(list->Find(u"delta", index));
  EXPECT_EQ(index, 2);

  // Comparison ignores case again here, so BETA repeats Beta. The three settings drop the
  // repetition, raise an error or add it; the count therefore stays at 3 until dupAccept makes it
  // 4.
  list->SetDuplicates(TDuplicates::dupIgnore);
  EXPECT_EQ(list->GetDuplicates(), TDuplicates::dupIgnore);
  list->Add(u"BETA");
  EXPECT_EQ(list->GetCount(), 3);
  list->SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(list->Add(u"Beta"), EListError);
  list->SetDuplicates(TDuplicates::dupAccept);
  list->Add(u"Beta");
  EXPECT_EQ(list->GetCount(), 4);
}

TEST(QoListsStringList, NamesAndValues) {
  auto list = NewStringList(u"Key=one\r\nplain\r\nother=two=2");
  EXPECT_EQ(list->GetName(0), u"Key");
  // The name ends at the first equals sign, so the second one belongs to the value. A line without
  // the sign has no name and is not found by IndexOfName.
  EXPECT_EQ(list->GetValueFromIndex(2), u"two=2");
  EXPECT_EQ(list->GetValue(u"KEY"), u"one");
  EXPECT_EQ(list->IndexOfName(u"other"), 2);
  EXPECT_EQ(list->IndexOfName(u"plain"), -1);
  // The line is rewritten with the name as given.
  list->SetValue(u"key", u"1");
  list->SetValue(u"new", u"v");
  EXPECT_EQ(Lines(*list), (std::vector<String>{u"key=1", u"plain", u"other=two=2", u"new=v"}));
  list->SetValue(u"other", u"");
  EXPECT_EQ(list->IndexOfName(u"other"), -1) << "an empty value deletes the line";
}

TEST(QoListsStringList, BlankLineRoutines) {
  const String text = u" \r\n\t\r\nfirst  \r\n\r\n \tsecond\t \r\n\x01\r\n";
  auto removed = NewStringList(text);
  int changes = 0;
  // The handler is set after the text was loaded, so loading does not count as a change.
  removed->GetList().OnChange = [&](TObject*) { ++changes; };
  removed->RemoveBlankLines();
  // The line holding only character 1 goes too: control characters count as blank, not just spaces
  // and tabs. The lines that stay keep their own outer white space.
  EXPECT_EQ(Lines(*removed), (std::vector<String>{u"first  ", u" \tsecond\t "}));
  EXPECT_EQ(changes, 1) << "one change notice for the whole removal";

  auto trimmed = NewStringList(text);
  trimmed->TrimBlankLines();
  // Only the blank lines at both ends go; the one between the two texts stays.
  EXPECT_EQ(Lines(*trimmed), (std::vector<String>{u"first  ", u"", u" \tsecond\t "}));

  auto right = NewStringList(text);
  right->TrimRight();
  // Works inside the lines and removes none, so all six remain, the blank ones as empty strings.
  EXPECT_EQ(Lines(*right), (std::vector<String>{u"", u"", u"first", u"", u" \tsecond", u""}));
}

TEST(QoListsStringList, FilesRoundTripThroughUtf8WithTheMark) {
  test::TempDir dir;
  const String name = dir.FileU("list.txt");
  auto list = NewStringList(u"plain ascii\r\nline two");
  list->SaveToFile(name);
  // The file starts with the three-byte mark and ends with a break, although the text given had
  // none at its end.
  EXPECT_EQ(test::ReadBytes(dir.File("list.txt")), "\xEF\xBB\xBFplain ascii\r\nline two\r\n");

  auto back = NewStringList(u"old");
  back->LoadFromFile(name);
  EXPECT_EQ(Lines(*back), Lines(*list));
  back->LoadFromUtf8File(name);
  EXPECT_EQ(Lines(*back), Lines(*list));

  // Without the mark the two readers differ: detection gives ANSI.
  test::WriteBytes(dir.File("bare.txt"), "caf\xC3\xA9");
  back->LoadFromFile(dir.FileU("bare.txt"));
  // The bytes C3 A9 become two characters when read as ANSI and the single character E9 when read
  // as UTF-8.
  EXPECT_EQ(back->GetString(0), u"caf\u00c3\u00a9");
  back->LoadFromUtf8File(dir.FileU("bare.txt"));
  EXPECT_EQ(back->GetString(0), u"caf\u00e9");

  // FE FF is the big-endian UTF-16 mark, an encoding the detecting reader refuses with its own
  // exception class.
  test::WriteBytes(dir.File("be.txt"), "\xFE\xFF\0a");
  EXPECT_THROW(back->LoadFromFile(dir.FileU("be.txt")), EUnsupportedTextEncoding);
  EXPECT_THROW(back->LoadFromFile(dir.FileU("missing.txt")), EFOpenError);
}

TEST(QoListsStringList, CaseSensitiveListDiffersOnlyInCase) {
  TCaseSensitiveStrList list;
  EXPECT_TRUE(list.CaseSensitive());
  list.Add(u"Name");
  EXPECT_EQ(list.IndexOf(u"name"), -1);
  EXPECT_EQ(list.IndexOf(u"Name"), 0);
  EXPECT_FALSE(list.Sorted());
}

// ---- IObjectGuard -------------------------------------------------------------------

class Tracked : public TObject {
 public:
  // The log is held by reference, so the vector must outlive the object.
  Tracked(std::vector<int>& log, int id) : log_(log), id_(id) {}
  // Records the id on destruction, which makes the order of the frees visible.
  ~Tracked() override { log_.push_back(id_); }
  int Id() const { return id_; }

 private:
  std::vector<int>& log_;
  int id_;
};

TEST(QoListsObjectGuard, FreesEveryGuardedObjectWhenTheLastReferenceGoes) {
  std::vector<int> freed;
  {
    auto guard = NewObjectGuard();
    auto* first = new Tracked(freed, 1);
    // Ownership moves into the guard, and the raw pointer that comes back stays valid as long as
    // the guard lives. A null pointer is passed back as null.
    EXPECT_EQ(guard->Guard(std::unique_ptr<TObject>(first)), first);
    Tracked* second = guard->Guard(std::make_unique<Tracked>(freed, 2));  // typed result
    EXPECT_EQ(second->Id(), 2);
    EXPECT_EQ(guard->Guard(std::unique_ptr<TObject>()), nullptr);
    auto another = guard;  // a second reference keeps them alive
    // Drops one of two references. The objects die only when "another" leaves the block.
    guard.reset();
    EXPECT_TRUE(freed.empty());
  }
  EXPECT_EQ(freed, (std::vector<int>{2, 1})) << "the last guarded is freed first";
}

// ---- IList --------------------------------------------------------------------------

TEST(QoListsList, HoldsUnownedPointers) {
  int a = 1, b = 2, c = 3;
  auto list = NewList();
  EXPECT_EQ(list->Add(&a), 0);
  EXPECT_EQ(list->Add(&c), 1);
  list->Insert(1, &b);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(1), &b);
  EXPECT_EQ(list->IndexOf(&c), 2);
  EXPECT_EQ(list->IndexOf(nullptr), -1);
  list->SetItem(0, &c);
  EXPECT_EQ(list->IndexOf(&c), 0);
  list->SetCount(5);
  EXPECT_EQ(list->GetItem(4), nullptr);
  list->SetCount(2);
  list->Delete(0);
  EXPECT_EQ(list->GetList().Items(), std::vector<void*>{&b});
  EXPECT_THROW(list->GetItem(1), EListError);
  EXPECT_THROW(list->Delete(-1), EListError);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(a + b + c, 6) << "items are not owned";
}

// ---- ObjectFromInterface ------------------------------------------------------------

class IPlain {
 public:
  virtual ~IPlain() = default;
  virtual int Value() const = 0;
};

class PlainOnly : public IPlain {
 public:
  int Value() const override { return 1; }
};

// TObject and IPlain are unrelated bases, so an IPlain pointer reaches the TObject part only
// through the run-time type.
class PlainObject : public TObject, public IPlain {
 public:
  int Value() const override { return 2; }
};

// The virtual base lets a class join this interface with another that also derives virtually from
// IObjectProvider and still have one provider part.
class IDelegating : public virtual IObjectProvider {};
// Is no TObject itself, so the result can come only from the target it names. The target is not
// owned.
class Delegating : public IDelegating {
 public:
  explicit Delegating(TObject* target) : target_(target) {}
  TObject* GetImplementingObject() const noexcept override { return target_; }

 private:
  TObject* target_;
};

// One object behind several interfaces of the add-in.
class Several : public TObject, public IList, public IDelegating {
 public:
  // The method is const but hands out a mutable object, hence the cast. The list methods below are
  // stubs that make the class concrete.
  TObject* GetImplementingObject() const noexcept override { return const_cast<Several*>(this); }
  int Add(void*) override { return 0; }
  void Clear() override {}
  void Delete(int) override {}
  int GetCount() const override { return 0; }
  void* GetItem(int) const override { return nullptr; }
  TList& GetList() override { return list_; }
  const TList& GetList() const override { return list_; }
  int IndexOf(const void*) const override { return -1; }
  void Insert(int, void*) override {}
  void SetCount(int) override {}
  void SetItem(int, void*) override {}

 private:
  TList list_;
};

TEST(QoListsObjectFromInterface, FindsTheObjectOrGivesNull) {
  EXPECT_EQ(ObjectFromInterface(static_cast<IStringList*>(nullptr)), nullptr);
  EXPECT_EQ(ObjectFromInterface(std::shared_ptr<IList>()), nullptr);

  std::shared_ptr<IStringList> strings = NewStringList();
  TObject* obj = ObjectFromInterface(strings);
  ASSERT_NE(obj, nullptr);
  // Casting the result down again must reach the very object that the interface pointer came from.
  EXPECT_EQ(dynamic_cast<TIStringList*>(obj), static_cast<TIStringList*>(strings.get()));

  std::shared_ptr<IList> list = NewList();
  EXPECT_EQ(ObjectFromInterface(list), static_cast<TIList*>(list.get()));
  std::shared_ptr<IObjectGuard> guard = NewObjectGuard();
  EXPECT_EQ(ObjectFromInterface(guard), static_cast<TObjectGuard*>(guard.get()));

  PlainOnly plain;
  EXPECT_EQ(ObjectFromInterface(static_cast<IPlain*>(&plain)), nullptr);
  PlainObject plainObject;
  EXPECT_EQ(ObjectFromInterface(static_cast<const IPlain*>(&plainObject)), &plainObject);

  TObject target;
  Delegating delegating(&target);
  // The answer is the named target, not the wrapper; a wrapper that names nothing gives null.
  EXPECT_EQ(ObjectFromInterface(static_cast<IDelegating*>(&delegating)), &target);
  Delegating none(nullptr);
  EXPECT_EQ(ObjectFromInterface(static_cast<IDelegating*>(&none)), nullptr);

  Several several;
  // Both interfaces must lead to the same address, or callers could not tell that they belong to
  // one object.
  EXPECT_EQ(ObjectFromInterface(static_cast<IList*>(&several)), &several);
  EXPECT_EQ(ObjectFromInterface(static_cast<IDelegating*>(&several)), &several);
}

}  // namespace
}  // namespace qor
