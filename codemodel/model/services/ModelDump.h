// A parsed module as indented text: one line per code item, children
// indented by two blanks below their parent, then the source regions, the
// design information, the anonymous-method lines and the parser messages.
// qor-dump prints it, and the parser tests compare it with golden files.
//
// The dump shows the fields a parser stored, not the declarations the
// languages render, so it changes only when the model does. Lines are the
// model's 0-based line indexes, columns 1-based, as the items hold them.
//
// An item line is its tag, its title, then blank-separated attributes:
//
//   module <module type> <name>            impl=<ImplLineNr> intf=<IntfLineNr>
//   section <keyword>                      (interface, implementation, ...)
//   codesection <keyword>                  (var, class var, const, type ...)
//   uses <unit>[ in <path>], ...           [directive]
//   class <name>                           kind=<class|interface|record|...>
//                                          ancestor= more= interfaces=
//                                          directives=[..] header=".." forward
//                                          normalized stub warnings=[..]
//   visibility <keyword>
//   field <name>[: <type>][ = <init>]      fieldkind= directives=[..]
//   property|event <name>[[<array>]][: <type>]
//                                          read= write= index= stored=
//                                          default= nodefault implements=
//                                          notify= dispid= directives=[..]
//                                          multicast
//   method <kind> <name>[(<params>)][: <result>]
//   impl <kind> <BaseClass>.<name>[(<params>)][: <result>]   ref=<RefBaseClass>
//   routine <kind> <name>[(<params>)][: <result>]
//                                          directives=[..] cc= external=
//                                          asm stub decl=<link> impl=<link>
//   resolution <kind> <name> = <target>
//   delegate <name> = [reference to ]<kind>[(<params>)][: <result>]
//                                          itemkind= cc=
//   typetext <name> category=<n> text=".."
//   variant
//   item <ckKind> <name>                   (any other item)
//
// then, for every item where they apply: generic=<generic name>
// constraints=".." vis=<visibility keyword> hints=[..] deprecated=".."
// comment=".." prolog=<line> bad hdrdirective (a compiler directive in the
// header), and the positions
//
//   @<LineNr>:<ItemStartPos> hdr=<HeaderEndLine>:<HeaderEndPos>
//   end=<EndLine>:<EndPos> [body=<BeginLine>:<BeginPos>-<BodyEndLine>:<BodyEndPos>]
//
// (hdr is left out without a header end; body only for routines that have
// body positions; the largest position reads "max"). A link reads
// <qualified name>@<line> of the linked item, "stub" for a stub.
//
// Texts that may hold blanks or quotes are written in double quotes with
// C-style escapes for '"', '\' and control characters. Output lines end with
// a line feed.
#pragma once

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

struct TModelDumpOptions {
  // Append the positions of every item.
  bool Positions = true;
  // The regions, design information and anonymous-method lines.
  bool Extras = true;
};

// The dump of the model, followed (when messages is given) by "messages" and
// one line per message: "<error|warning|hint> <line>:<column> <text>".
String DumpModel(const TModuleItem& model, const TMessagesItem* messages, const TModelDumpOptions& options = {});
// The same, appended to lines (one entry per output line).
void DumpModelLines(const TModuleItem& model, const TMessagesItem* messages, TStrings& lines,
                    const TModelDumpOptions& options = {});
// One item's line, without indentation or children.
String DumpItemLine(const TCodeItem& item, const TModelDumpOptions& options = {});

}  // namespace qor
