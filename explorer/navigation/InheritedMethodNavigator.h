// Where an ancestor declares a method: starting from a method of a class,
// the class's ancestors are walked, in the method's own module and then
// through the module cache over every module it knows, until a class
// declares a method of the same name and kind.
//
// Matching (DeclaresMethod): a direct child method whose kind folds to the
// same overload kind (OverloadKindOf: procedures and functions are both
// methods; a constructor never matches a plain method) and, unless the
// method is a C# constructor or destructor (whose names follow their class,
// so only the kind counts), whose name equals the method's by the
// language's case rule.
//
// Names. Every class name taken from the code is reduced to its unqualified
// name (the language's identifier validator) and mapped through the
// language's aliases.
//
// The walk. A class's ancestor is its ancestor text, or the default
// ancestor of its kind when it has none (the classifier's). An ancestor is
// looked for in the module of the class that names it, then in the module
// the cache gives for it (FindDeclaringModule, FindOrAddModule, parsed when
// needed). An ancestor that has the same name as the class naming it (an
// interposer class, "TButton = class(StdCtrls.TButton)") is another class:
// it is looked for outside the naming class's module. Each class met is
// remembered with its module, so two classes of one name in different
// modules are two classes; meeting the same one twice is a cycle.
//
// Errors (EQoToolsException):
//   kInheritedMethodNotFound  the top of the hierarchy was reached: no
//                             ancestor text and no default ancestor, a class
//                             whose default ancestor is itself, or a default
//                             ancestor no known module declares
//   kInheritanceRecursion     a class met twice
//   kCannotLocateAncestor     an ancestor no known module declares
//
// Results after a successful Locate: FoundFileName (empty when the
// declaring class lives in the method's own module), FoundClassName,
// ClassKind and MethodName, and the declaring method item (FoundMethod,
// valid while the model that holds it lives: the caller's own module, or
// the cache entry's model that FoundModel keeps).
//
// Main thread; the cache is locked for each look-up and each read of a
// model, and a module is parsed outside the lock.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TMethodItem;
class TModuleCache;
class TModuleItem;
class TSourceLanguage;

inline constexpr const Char* kInheritedMethodNotFound = u"Inherited method %s not found";
inline constexpr const Char* kInheritanceRecursion = u"Recursion in inheritance chain locating %s";
inline constexpr const Char* kCannotLocateAncestor = u"Cannot locate ancestor \"%s\"";

class TInheritedMethodNavigator {
 public:
  // cache: where other modules are found (nullptr: the process's cache).
  explicit TInheritedMethodNavigator(TModuleCache* cache = nullptr) : cache_(cache) {}

  // False for no method (or one without a class); true when found; raises
  // the errors above otherwise. ownFile names the method's module; empty:
  // the module's FileName, else the file of the cache entry holding it.
  [[nodiscard]] bool Locate(const TMethodItem* method, const String& ownFile = String());

  // Whether classItem declares a method matching the one located.
  TCodeItem* DeclaresMethod(const TCodeItem& classItem) const;

  String FoundFileName;
  String FoundClassName;
  TCodeItemKind ClassKind = ckClass;
  String MethodName;
  TCodeItem* FoundMethod = nullptr;
  std::shared_ptr<TModuleItem> FoundModel;

 private:
  String Normalize(const String& name) const;
  // The class's ancestor, normalized; raises kInheritedMethodNotFound at
  // the top. isDefault: it is the default ancestor of the class's kind.
  String NextAncestor(const TClassItem& classItem, bool& isDefault) const;
  // The class of that name and ClassKind in module, other than except.
  TClassItem* FindClass(const TModuleItem& module, const String& name, const TCodeItem* except) const;
  // The file of a module declaring name, not exceptFile; empty when none.
  // For the root class of the kind, a cache that cannot ask the IDE's
  // library answers none.
  String DeclaringModule(const String& name, const String& exceptFile, bool rootClass) const;
  void Visit(const String& file, const String& name);
  String FileOf(const TModuleItem& module) const;
  TModuleCache* Cache() const;

  TModuleCache* cache_;
  const TSourceLanguage* language_ = nullptr;
  TMethodKind methodKind_ = mkMethod;
  bool matchByKindOnly_ = false;
  std::vector<std::pair<String, String>> visited_;  // (module file, class name)
};

}  // namespace qor
