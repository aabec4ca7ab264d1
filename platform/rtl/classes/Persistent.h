// The persistent base: objects that can copy their state from one another.
//
// target.Assign(source) asks the source to copy itself into the target
// (source.AssignTo(target)); a class that knows how to read another kind
// overrides Assign, a class that knows how to write itself into another kind
// overrides AssignTo. When neither side knows the other, the call raises
// EConvertError "Cannot assign a <source class> to a <target class>".
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TPersistent : public TObject {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = default;
  TPersistent& operator=(const TPersistent&) = default;
  ~TPersistent() override = default;

  // Copies the state of source into this object. The base hands the work to
  // source.AssignTo(*this).
  virtual void Assign(const TPersistent& source);

  // The name of the object's class, as the messages of the platform show it.
  // Every subclass overrides it (QOR_PERSISTENT_CLASS does so in one line).
  virtual String ClassName() const { return u"TPersistent"; }

 protected:
  // Copies this object's state into dest. The base cannot, and raises the
  // assign error for the pair.
  virtual void AssignTo(TPersistent& dest) const;

  // EConvertError "Cannot assign a %s to a %s" with the class names of
  // source and of this object.
  [[noreturn]] void AssignError(const TPersistent& source) const;
};

// Declares ClassName() for a TPersistent subclass (and leaves the access at
// public), e.g.
//   class TFontStyle : public TPersistent { QOR_PERSISTENT_CLASS(TFontStyle) ... };
#define QOR_PERSISTENT_CLASS(Name) \
 public:                           \
  ::qor::String ClassName() const override { return u"" #Name; }

}  // namespace qor
