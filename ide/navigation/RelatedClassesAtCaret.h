// Show Related Classes from the editor: the related-classes popup
// (explorer/navigation/RelatedClassesForm.h) for the class at the caret,
// just below the caret; a picked type is shown through onLocate.
//
// The caret must be in a class-like type (ClassAtCursor raises
// kNotAllowedOnClassifier otherwise). The popup belongs to owner, so it
// never outlives the add-in that made it.
//
// Main thread only.
#pragma once

#include "explorer/navigation/RelatedClasses.h"

namespace qor {

class TComponent;
class TQorModuleLink;
class TQorRelatedClassesForm;

TQorRelatedClassesForm* ShowRelatedClassesAtCaret(TComponent* owner, TQorModuleLink& link,
                                                  TRelatedLocateEvent onLocate);

}  // namespace qor
