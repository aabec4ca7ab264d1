/*
 * Checks two building blocks: assignment between persistent objects of different classes, and a
 * keyed registry that serves as a factory table or as a sorted lookup. An assignment starts at the
 * target's Assign; if that doesn't recognise the source, the base class turns to the source's
 * AssignTo, and EConvertError is the result when neither side knows the other. The small classes
 * below each know a different part of that exchange. The registry tests rely on sorted order,
 * unique keys and null for an unknown key.
 */
#include "platform/rtl/classes/Persistent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/rtl/classes/ClassRegistry.h"

namespace qor {
namespace {

class TPen : public TPersistent {
  QOR_PERSISTENT_CLASS(TPen)

 public:
  int width = 1;
  // Passing unknown sources to the base class matters: a TBrushSpec fails the cast here, and the
  // base call then lets the brush set width to 7.
  void Assign(const TPersistent& source) override {
    if (const auto* pen = dynamic_cast<const TPen*>(&source)) {
      width = pen->width;
    } else {
      TPersistent::Assign(source);
    }
  }
};

// Knows how to write itself into a pen, but nothing reads it.
class TBrushSpec : public TPersistent {
  QOR_PERSISTENT_CLASS(TBrushSpec)

 public:
  int size = 7;

 protected:
  // Reached through the base Assign of the target, not called directly. For a target other than a
  // pen, the base version ends the attempt with the error.
  void AssignTo(TPersistent& dest) const override {
    if (auto* pen = dynamic_cast<TPen*>(&dest)) {
      pen->width = size;
    } else {
      TPersistent::AssignTo(dest);
    }
  }
};

// Overrides neither direction, so it can only take part in an assignment if the other side knows
// it.
class TFontSpec : public TPersistent {
  QOR_PERSISTENT_CLASS(TFontSpec)
};

TEST(PersistentTest, AssignFindsWhicheverSideKnowsTheOther) {
  TPen a, b;
  b.width = 3;
  a.Assign(b);  // the target reads the source
  EXPECT_EQ(a.width, 3);
  TBrushSpec brush;
  a.Assign(brush);  // the source writes itself into the target
  EXPECT_EQ(a.width, 7);
}

// The message names the source first and the target second. Knowledge runs one way: a brush can be
// assigned to a pen, yet the third case, pen to brush, fails.
TEST(PersistentTest, AssignBetweenStrangersRaisesTheAssignError) {
  struct Case {
    std::function<void()> assign;
    const char16_t* message;
  } cases[] = {
      {[] {
         TFontSpec font;
         TPen pen;
         font.Assign(pen);
       },
       u"Cannot assign a TPen to a TFontSpec"},
      {[] {
         TBrushSpec brush;
         TFontSpec font;
         font.Assign(brush);
       },
       u"Cannot assign a TBrushSpec to a TFontSpec"},
      {[] {
         TPen pen;
         TBrushSpec brush;
         brush.Assign(pen);
       },
       u"Cannot assign a TPen to a TBrushSpec"},
      {[] {
         TPersistent base;
         TPen pen;
         pen.Assign(base);
       },
       u"Cannot assign a TPersistent to a TPen"},
  };
  for (const Case& c : cases) {
    try {
      c.assign();
      ADD_FAILURE() << "no exception for " << ToUtf8(c.message);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// ---- class registries ---------------------------------------------------------

struct TShape {
  virtual ~TShape() = default;
  virtual String Name() const = 0;
};
struct TCircle : TShape {
  String Name() const override { return u"circle"; }
};
struct TSquare : TShape {
  String Name() const override { return u"square"; }
};

using ShapeRegistry = TClassRegistry<String, std::function<std::unique_ptr<TShape>()>, TextLess>;

TEST(PersistentClassRegistryTest, FactoriesByNameIgnoringCase) {
  ShapeRegistry shapes;
  EXPECT_TRUE(shapes.Register(u"TSquare", [] { return std::make_unique<TSquare>(); }));
  EXPECT_TRUE(shapes.Register(u"TCircle", [] { return std::make_unique<TCircle>(); }));
  // The first registration of a name wins, whatever the case.
  EXPECT_FALSE(shapes.Register(u"tcircle", [] { return std::make_unique<TSquare>(); }));
  // Two entries remain after three calls, sorted by key and not by time of registration: TCircle
  // was added second but stands at index 0.
  ASSERT_EQ(shapes.Count(), 2);
  EXPECT_EQ(shapes.At(0).key, u"TCircle");
  EXPECT_EQ(shapes.At(1).key, u"TSquare");
  std::unique_ptr<TShape> shape = shapes.Create(u"TCIRCLE");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Name(), u"circle");
  EXPECT_EQ(shapes.Create(u"TTriangle"), nullptr);
  EXPECT_TRUE(shapes.Unregister(u"tsquare"));
  EXPECT_FALSE(shapes.Unregister(u"TSquare"));
  EXPECT_FALSE(shapes.Contains(u"TSquare"));
  EXPECT_EQ(shapes.IndexOf(u"TCircle"), 0);
}

TEST(PersistentClassRegistryTest, EntriesByIdInAscendingOrder) {
  TClassRegistry<unsigned, const char*> byId;
  // The second 23 arrives when the id is already present, so it offers "second"; Find(23) must
  // still give "first".
  for (unsigned id : {23u, 20u, 900u, 23u}) byId.Register(id, id == 23 && byId.Contains(23) ? "second" : "first");
  ASSERT_EQ(byId.Count(), 3);
  EXPECT_EQ(byId.At(0).key, 20u);
  EXPECT_EQ(byId.At(1).key, 23u);
  EXPECT_EQ(byId.At(2).key, 900u);
  EXPECT_STREQ(*byId.Find(23), "first");
  EXPECT_EQ(byId.Find(21), nullptr);
}

}  // namespace
}  // namespace qor
