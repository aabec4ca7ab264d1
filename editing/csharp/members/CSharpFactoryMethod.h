// The factory method of C#: a public static "CreateX" method that returns a
// new instance of the class.
#pragma once

namespace qor {

class TClassItem;
class TCodeItem;
class TCSharpModuleEditor;

// May a factory method go into item: the class it is, else
// kNoFactoryMethod.
TClassItem& CheckFactoryMethod(TCodeItem* item);

// The command on the class item.
void AddFactoryMethod(TCSharpModuleEditor& editor, TCodeItem* item);

}  // namespace qor
