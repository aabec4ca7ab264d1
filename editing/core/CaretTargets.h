// The targets the caret-based operations find: the entity, item, scope and
// class at the caret of the module editor's view.
//
// Each flushes the synchronizer first, then reads the caret: EInvalidOperation
// without an editor view, the silent abort when the view has no caret.
#pragma once

#include "codemodel/base/CodeModelTypes.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TModuleEditor;

// The child of the model at the caret; nullptr when none or of kind
// ckModule or lower. With preferDeclaration a routine that has a
// declaration answers the declaration.
TCodeItem* EntityAtCursor(TModuleEditor& editor, bool preferDeclaration);
// item: the innermost item at the caret; scope: the enclosing classifier
// or module.
void ItemAtCursor(TModuleEditor& editor, TCodeItem*& scope, TCodeItem*& item);
// The scope at the caret when it is a class of a kind in kindMask, else
// kNotAllowedOnClassifier.
TClassItem* ClassAtCursor(TModuleEditor& editor, TCodeItems kindMask);
// ClassAtCursor of the class-like kinds whose classifier admits memberKind.
TClassItem* CurrentClass(TModuleEditor& editor, TCodeItemKind memberKind);

}  // namespace qor
