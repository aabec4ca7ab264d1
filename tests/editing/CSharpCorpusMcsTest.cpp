// The C# module editor on the real C# libraries of the corpus (log4net and
// Newtonsoft.Json), each compiled with mcs before and after:
//
//   - every top-level class sorted by the C# sorters (all five sort modes
//     in turn): the library compiles and monodis lists the same members;
//   - in every method with a block an explaining variable for a returned
//     expression and a local variable, and in every class an opened block
//     with a field added, without a re-parse in between (the model follows
//     the edits): the library compiles, and monodis lists the members of
//     the original plus exactly the added fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "editing/sorting/MemberSorter.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpCorpusBuild.h"
#include "tests/editing/CSharpEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Takes each source file of a library through the same round: load it into the editor's lines,
// edit the classes or methods in place, write the lines to a temporary file and go on to the next.
// When the last file is written, the whole set is compiled into one library, and its member list
// is compared with that of a build from the untouched sources. Within a file the sorts and the
// method edits run from the bottom up, so that an edit does not move the lines of what is still
// waiting above. The tests share the tools and libraries found in the set-up, and both check
// missing_ before anything else.
class CSharpCorpusMcsTest : public test::CSharpEditorTest {
 protected:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    libraries_ = test::CSharpCorpusLibraries(mcs_, missing_);
    monodis_ = test::FindProgram("monodis");
    // An earlier reason is kept, so the skip message names the first thing that was not found. The
    // tests rely on this text: with an empty library list their loops would run zero times and
    // pass without checking anything.
    if (monodis_.empty() && missing_.empty()) missing_ = "monodis not found (package mono-utils)";
  }

  // The member set of the library as it stands in the corpus.
  std::multiset<std::string> OriginalMembers(const test::CSharpCorpusLibrary& library) {
    std::vector<std::string> files;
    for (const auto& file : library.files) files.push_back(file.string());
    // The suffixes "-original", "-sorted" and "-edited" keep the builds of one library apart in
    // the temporary directory.
    const std::string dll = dir_.File(library.name + "-original.dll");
    const test::ProgramResult result = test::CompileCSharpLibrary(mcs_, library, files, dll);
    // A failed build is recorded but does not leave the function, which has to return a set. The
    // callers stop at their check for more than 1000 members when the list comes back empty.
    EXPECT_EQ(result.status, 0) << library.name << ": " << result.out.substr(0, 3000);
    return test::AssemblyMembers(monodis_, dll);
  }
  // The lines written to a file of their own, for the compiler.
  std::string Write(const std::string& name) {
    // Takes the lines as they stand now, so it has to be called after the last edit of a file and
    // before the next Load.
    const std::string out = dir_.File(name);
    test::WriteBytes(out, ToUtf8(strings_.Text()));
    return out;
  }
  int LineCount() const { return strings_.Count(); }

  std::vector<test::CSharpCorpusLibrary> libraries_;
  std::string mcs_;
  std::string monodis_;
  std::string missing_;
  test::TempDir dir_;
};

// Looks at the direct parent alone: a class in a namespace is not nested, a class within a class
// is. A nested class is part of the text of the class around it.
bool IsNestedClass(const TCodeItem& item) { return item.Parent() != nullptr && IsClassLikeKind(item.Parent()->Kind()); }

TEST_F(CSharpCorpusMcsTest, SortedClassesKeepTheMembersThatMonodisLists) {
  if (!missing_.empty()) QOR_SKIP_MISSING() << missing_;
  for (const test::CSharpCorpusLibrary& library : libraries_) {
    const std::multiset<std::string> original = OriginalMembers(library);
    // Two empty lists would compare as equal, so a listing that yields next to nothing must end
    // the test here.
    ASSERT_GT(original.size(), 1000u) << library.name;
    std::vector<std::string> files;
    int sorted = 0;
    int refused = 0;
    int serial = 0;
    for (const auto& path : library.files) {
      Load(FromUtf8(test::ReadBytes(path.string())));
      UpdateRegions(*model_);
      TCodeItem::TCodeItemList found;
      model_->GetItems(found, TCodeItems{ckClass, ckRecord}, true);
      std::vector<TCodeItem*> classes;
      for (TCodeItem* item : found) {
        // Items without a line or a block have no body to replace. Nested classes are left to the
        // sort of their outer class, whose new text would overwrite the same lines.
        if (item->LineNr() < 0 || !item->HasBlockBounds() || IsNestedClass(*item)) continue;
        // With fewer than two members there is no order to change.
        if (SortableMembers(*item).size() >= 2) classes.push_back(item);
      }
      std::sort(classes.begin(), classes.end(),
                [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() > b->LineNr(); });
      for (TCodeItem* cls : classes) {
        std::vector<TCodeItem*> members = SortableMembers(*cls);
        // The mode runs through 1 to 5 and starts again: the first class gets 1, the fifth 5, the
        // sixth 1. The counter goes on across the files of a library, so files with a single class
        // do not all get the same mode.
        SortCSItems(members, 1 + serial++ % 5);
        TStringList text;
        try {
          // The sorted text is built apart from the lines. When the sorter refuses a class by
          // throwing, nothing has been replaced yet and the class goes to the compiler as it was.
          SortClassText(TSorterKind::CSharp, *cls, members, text, *editor_);
        } catch (const EQoToolsException&) {
          ++refused;
          continue;
        }
        const int first = cls->BlockBounds()->StartLine + 1;
        const int last = cls->BlockBounds()->EndLine - 1;
        TEditTransaction edit(*editor_);
        // ReplaceLines is given a position and a count but no text, so the buffer has to hold the
        // sorted text before the call.
        editor_->Buffer().Assign(text);
        editor_->ReplaceLines(cls, first, false, last - first + 1);
        ++sorted;
      }
      // The running number keeps files of the same name from different folders apart. Files
      // without a sorted class are written too, as the library needs its full set of sources.
      files.push_back(Write(library.name + "-sorted-" + std::to_string(files.size()) + ".cs"));
    }
    // Most classes are sorted, those whose body opens with a region among
    // them; the rest hold conditional directives between their members.
    EXPECT_GT(sorted, 4 * refused) << library.name;
    const std::string dll = dir_.File(library.name + "-sorted.dll");
    const test::ProgramResult result = test::CompileCSharpLibrary(mcs_, library, files, dll);
    ASSERT_EQ(result.status, 0) << library.name << ": " << result.out.substr(0, 12000) << result.err.substr(0, 12000);
    const std::multiset<std::string> after = test::AssemblyMembers(monodis_, dll);
    // The sets keep duplicates, so an entry listed twice before and once after counts as a
    // difference.
    EXPECT_TRUE(after == original) << library.name << "\n" << test::MemberDifference(original, after);
    std::cout << library.name << ": " << sorted << " classes sorted, " << refused << " refused\n";
  }
}

// ---- explaining variables, local variables, opened blocks and fields ---------------------------

String TrimmedLine(const TStrings& lines, int i) { return Trim(lines.Get(i)); }

// The last line "return <expression>;" of the method's body that a
// declaration can go right above (the code line before it ends a
// statement or a block), with the expression's columns; -1 when none.
// Bodies that hold lambdas, anonymous methods, iterators or directives,
// and async methods, are left out: there "return" does not give the
// method's own result, or the text is not all compiled.
int ReturnCandidate(const TStrings& lines, const TMethodItem& method, int& from, int& to) {
  // The method must have block bounds, as they are used unchecked. The columns from and to are set
  // only when a line is returned; with -1 they keep the caller's values.
  const TBlockBounds& bounds = *method.BlockBounds();
  // Searches the lines from the method's header to the start of its block for the bare text, so a
  // name that contains "async" also rules the method out. That merely costs a candidate.
  for (int i = method.LineNr(); i <= bounds.StartLine; ++i) {
    if (lines.Get(i).find(u"async") != String::npos) return -1;
  }
  // One such line anywhere in the body rules out the whole method, even when the text stands in a
  // comment or a string.
  for (int i = bounds.StartLine + 1; i < bounds.EndLine; ++i) {
    const String& line = lines.Get(i);
    if (line.find(u"=>") != String::npos || line.find(u"delegate") != String::npos ||
        line.find(u"yield") != String::npos || TrimmedLine(lines, i).starts_with(u"#"))
      return -1;
  }
  // Goes upwards, so the last fitting return wins. A return on the first line after the block's
  // start is not considered.
  for (int i = bounds.EndLine - 1; i > bounds.StartLine + 1; --i) {
    const String text = TrimmedLine(lines, i);
    if (!text.starts_with(u"return ") || !text.ends_with(u";")) continue;
    // Cuts "return " (7 characters) and the final ";": "return a + b;" has 13 characters, so 5 are
    // taken from column 7, "a + b". For "return ;" nothing is left and the line is passed over.
    const String expression = Trim(text.substr(7, text.size() - 8));
    if (expression.empty() || expression == u"null" || expression.find(u';') != String::npos ||
        expression.find(u"//") != String::npos || expression.find(u"/*") != String::npos)
      continue;
    // Blank lines and "//" lines say nothing about the statement before, so they are stepped over,
    // at most up to the line where the block starts.
    int previous = i - 1;
    while (previous > bounds.StartLine &&
           (TrimmedLine(lines, previous).empty() || TrimmedLine(lines, previous).starts_with(u"//")))
      --previous;
    const String before = TrimmedLine(lines, previous);
    // After a line such as "if (a)" or "else" the return is the body of that statement, and a
    // declaration put between them would become the body instead. A line that ends with ";" or a
    // brace rules this out.
    if (before.empty() || (!before.ends_with(u";") && !before.ends_with(u"{") && !before.ends_with(u"}"))) continue;
    const String& line = lines.Get(i);
    // The columns count in the untrimmed line, and to is one past the end. In "    return  a;" the
    // word starts at 4, from becomes 11, moves over the second space to 12, and to is 13.
    from = static_cast<int>(line.find(u"return ")) + 7;
    while (line[static_cast<size_t>(from)] == u' ') ++from;
    to = from + static_cast<int>(expression.size());
    return i;
  }
  return -1;
}

TEST_F(CSharpCorpusMcsTest, ExplainingAndLocalVariablesAndFieldsInOpenedBlocksKeepTheLibrariesCompiling) {
  if (!missing_.empty()) QOR_SKIP_MISSING() << missing_;
  ResetCSSortOrder();
  // These two carry the answer to the next dialog: they must be set before each editor call,
  // because the hook below reads them when the dialog would open.
  String pendingName;
  String pendingType;
  int dialogs = 0;
  int occurrences = 0;
  TModuleEditorHooks hooks = ModuleEditorHooks();
  // Stands in for the user: fills in the pending name and type, asks for all occurrences to be
  // replaced and accepts. It refers to locals of this test, so it must not stay installed after
  // them.
  hooks.EditLocalVarData = [&](TLocalVarData& data) {
    ++dialogs;
    occurrences += data.OccurrenceCount;
    data.Name = pendingName;
    data.TypeName = pendingType;
    data.ReplaceAll = true;
    return true;
  };
  TModuleEditorHooksScope hookScope(hooks);
  int skippedReports = 0;
  // Answers every question with OK, and counts the reports of skipped cases for the summary.
  QuestionHandlerScope questions([&skippedReports](TDialogRequest& request) {
    if (ToUtf8(request.text).starts_with("Skipped cases")) ++skippedReports;
    return mrOk;
  });

  for (const test::CSharpCorpusLibrary& library : libraries_) {
    const std::multiset<std::string> original = OriginalMembers(library);
    ASSERT_GT(original.size(), 1000u) << library.name;
    std::vector<std::string> files;
    int explained = 0;
    int locals = 0;
    int refusedLocals = 0;
    int fields = 0;
    int serial = 0;
    std::map<std::string, std::string> fieldClasses;  // added field: its class's name
    // Starts again for each library, since it is compared below with the counts of this library
    // alone.
    dialogs = 0;
    for (const auto& path : library.files) {
      Load(FromUtf8(test::ReadBytes(path.string())));
      TCodeItem::TCodeItemList found;
      model_->GetItems(found, TCodeItems{ckMethod}, true);
      std::vector<TMethodItem*> methods;
      for (TCodeItem* item : found) {
        auto* method = dynamic_cast<TMethodItem*>(item);
        if (method != nullptr && method->LineNr() >= 0 && method->HasBlockBounds() && !method->GetBadFormat())
          methods.push_back(method);
      }
      // Bottom up again: the new lines go into the body of the method at hand, below the methods
      // still to come.
      std::sort(methods.begin(), methods.end(),
                [](const TMethodItem* a, const TMethodItem* b) { return a->LineNr() > b->LineNr(); });
      for (TMethodItem* method : methods) {
        const std::string where = path.string() + " " + ToUtf8(method->Name());
        // Methods and fields draw on one counter per library, so no added name occurs twice:
        // method 7 gets qorValue7 and qorLocal7, and no field gets the number 7.
        const String suffix = FromUtf8(std::to_string(++serial));
        int from = 0;
        int to = 0;
        const String type = method->GetDataName();
        // The new variable takes the method's return type, to which the returned expression must
        // convert anyway. Methods that return void or have no type name get no explaining
        // variable.
        const int line = type == u"void" || type.empty() ? -1 : ReturnCandidate(strings_, *method, from, to);
        if (line >= 0) {
          pendingName = u"qorValue" + suffix;
          pendingType = type;
          view_.Select(line, from, line, to);
          Caret(line, to);
          try {
            editor_->AddExplainingVariable();
            ++explained;
          } catch (const Exception& e) {
            ADD_FAILURE() << where << ": " << ToUtf8(e.Message());
          }
        }
        // The selection of the step before must be gone, so that the local variable is added at
        // the caret and not for the selected expression.
        view_.hasSelection = false;
        // Read after the explaining variable is in, as that edit may have moved the end of the
        // block.
        const TBlockBounds& bounds = *method->BlockBounds();
        // In a block of several lines the caret goes to the line after its start; a one-line block
        // has no such line, so the caret goes to the block's start column.
        if (bounds.StartLine < bounds.EndLine)
          Caret(bounds.StartLine + 1, 0);
        else
          Caret(bounds.StartLine, bounds.StartCol);
        pendingName = u"qorLocal" + suffix;
        pendingType = u"int";
        try {
          editor_->AddLocalVariable();
          ++locals;
        } catch (const EQoToolsException&) {
          ++refusedLocals;  // a one-line body with statements
        }
      }

      TCodeItem::TCodeItemList classes;
      model_->GetItems(classes, TCodeItems{ckClass}, true);
      for (TCodeItem* item : classes) {
        auto* cls = dynamic_cast<TClassItem*>(item);
        // A static class cannot hold instance fields, so it is left out like the classes without a
        // usable block.
        if (cls == nullptr || cls->LineNr() < 0 || !cls->HasBlockBounds() || cls->GetBadFormat() ||
            cls->Directives().Contains(cldStatic))
          continue;
        try {
          // Opening the block and adding the field form one transaction, in that order.
          TEditTransaction edit(*editor_);
          editor_->PrepareBlock(*cls);
          const std::string field = "qorField" + std::to_string(++serial);
          AddField(*editor_, *cls, FromUtf8(field));
          String name = String(cls->Name());
          // Cuts the type parameters, "Cache<T>" to "Cache", since monodis lists such a type as
          // "Cache`1" and the search below cuts at the backquote.
          if (const size_t angle = name.find(u'<'); angle != String::npos) name.resize(angle);
          fieldClasses[field] = ToUtf8(name);
          ++fields;
        } catch (const EQoToolsException& e) {
          ADD_FAILURE() << path.string() << " " << ToUtf8(cls->Name()) << ": " << ToUtf8(e.Message());
        }
      }
      files.push_back(Write(library.name + "-edited-" + std::to_string(files.size()) + ".cs"));
    }
    // Lower limits, so that the test cannot pass because nearly everything was skipped.
    EXPECT_GT(explained, 100) << library.name;
    EXPECT_GT(locals, 500) << library.name;
    EXPECT_GT(fields, 100) << library.name;
    // Each successful call must have asked exactly once, and a refused one must not have asked at
    // all.
    EXPECT_EQ(dialogs, explained + locals) << library.name;
    const std::string dll = dir_.File(library.name + "-edited.dll");
    const test::ProgramResult result = test::CompileCSharpLibrary(mcs_, library, files, dll);
    ASSERT_EQ(result.status, 0) << library.name << ": " << result.out.substr(0, 12000) << result.err.substr(0, 12000);

    const std::multiset<std::string> after = test::AssemblyMembers(monodis_, dll);
    std::vector<std::string> lost;
    std::vector<std::string> added;
    // Both sets are sorted, as set_difference requires. Local variables are not members, so of the
    // edits only the fields may show up in added.
    std::set_difference(original.begin(), original.end(), after.begin(), after.end(), std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), original.begin(), original.end(), std::back_inserter(added));
    EXPECT_TRUE(lost.empty()) << library.name << "\n" << test::MemberDifference(original, after);
    // Every entry that is new is an added field; a field that is not there
    // was added to a class the build leaves out (in an inactive "#if").
    std::set<std::string> present;
    for (const std::string& entry : added) {
      const size_t at = entry.find(" qorField");
      ASSERT_NE(at, std::string::npos) << library.name << ": " << entry;
      // The name runs from after the blank to the next colon, or to the end of the entry when
      // there is none: " qorField12: " gives "qorField12".
      const size_t end = entry.find(':', at);
      present.insert(entry.substr(at + 1, end - at - 1));
    }
    // The set drops duplicates, so a smaller size means that a field was listed more than once.
    EXPECT_EQ(present.size(), added.size()) << library.name;
    int leftOut = 0;
    for (const auto& fieldClass : fieldClasses) {
      const auto& field = fieldClass.first;
      const auto& className = fieldClass.second;
      if (present.count(field) != 0) continue;
      ++leftOut;
      // A missing field is accepted only when the original build has no type of its class's name
      // either.
      const bool compiled = std::any_of(original.begin(), original.end(), [&className](const std::string& entry) {
        if (!entry.starts_with("--typedef ")) return false;
        // "--typedef " has 10 characters, so the type name starts at 10 and ends before the
        // backquote: "--typedef Ns.Cache`1" gives "Ns.Cache". It matches "Cache" alone, after a
        // namespace's "." or after the "/" of an outer type.
        const size_t end = entry.find_first_of("`", 10);
        const std::string type = entry.substr(10, end == std::string::npos ? std::string::npos : end - 10);
        return type == className || type.ends_with("." + className) || type.ends_with("/" + className);
      });
      EXPECT_FALSE(compiled) << library.name << ": " << field << " of " << className << " is missing";
    }
    // Accounts for each added field: it is either listed or belongs to a class left out. The limit
    // after it keeps that second way out from hiding a larger loss.
    EXPECT_EQ(static_cast<int>(present.size()) + leftOut, fields) << library.name;
    EXPECT_LT(leftOut, 20) << library.name;
    std::cout << library.name << ": " << explained << " explaining variables (" << occurrences << " occurrences), "
              << locals << " local variables (" << refusedLocals << " one-line bodies refused), " << fields
              << " fields (" << leftOut << " in classes the build leaves out); " << skippedReports
              << " reports of skipped assignments\n";
  }
}

}  // namespace
}  // namespace qor
