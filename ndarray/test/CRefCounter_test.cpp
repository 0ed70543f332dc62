/*
 * Checks the shared holder count behind reference-counted objects. Copying or assigning joins the
 * source's group, and destruction, Init, Clear or Leave takes an object out of it. Each test
 * builds a small group and reads the count through several members, since they must all agree. A
 * count of 0 means that the object holds no counter.
 */
#include <ndarray/CRefCounter.h>

#include <gtest/gtest.h>

namespace {

// Opens the protected release operations to the tests.
class Holder : public CRefCounter {
public:
  using CRefCounter::Clear;
  using CRefCounter::Leave;
};

}  // namespace

TEST(CRefCounter, CopiesCountTheirHolders) {
  Holder first;
  EXPECT_EQ(first.GetReferenceNum(), 1);
  {
    Holder second(first);
    EXPECT_EQ(first.GetReferenceNum(), 2);
    EXPECT_EQ(second.GetReferenceNum(), 2);
    Holder third(second);
    EXPECT_EQ(first.GetReferenceNum(), 3);
  }
  EXPECT_EQ(first.GetReferenceNum(), 1);
}

// Both groups start with two holders. Assigning moves b across, so a's group grows to 3 and
// bPartner is left alone with 1.
TEST(CRefCounter, AssignmentMovesBetweenGroups) {
  Holder a;
  Holder aPartner(a);
  Holder b;
  Holder bPartner(b);

  Holder& result = (b = a);
  EXPECT_EQ(&result, &b);
  EXPECT_EQ(a.GetReferenceNum(), 3);
  EXPECT_EQ(aPartner.GetReferenceNum(), 3);
  EXPECT_EQ(bPartner.GetReferenceNum(), 1);

  // Assigning within one group keeps the count.
  aPartner.CopyLogical(b);
  EXPECT_EQ(a.GetReferenceNum(), 3);
}

TEST(CRefCounter, SelfAssignmentChangesNothing) {
  Holder a;
  Holder partner(a);
  // Joining its own group must neither drop nor add a holder, or the count would no longer match
  // the two live objects.
  a.CopyLogical(a);
  EXPECT_EQ(a.GetReferenceNum(), 2);
  Holder& alias = a;
  a = alias;
  EXPECT_EQ(a.GetReferenceNum(), 2);
  EXPECT_EQ(partner.GetReferenceNum(), 2);
}

TEST(CRefCounter, InitDetachesOnlyASharer) {
  Holder sole;
  sole.Init();
  EXPECT_EQ(sole.GetReferenceNum(), 1);

  Holder shared;
  Holder partner1(shared);
  Holder partner2(shared);
  ASSERT_EQ(shared.GetReferenceNum(), 3);
  shared.Init();
  EXPECT_EQ(shared.GetReferenceNum(), 1);
  EXPECT_EQ(partner1.GetReferenceNum(), 2);
  EXPECT_EQ(partner2.GetReferenceNum(), 2);

  // The detached object's fresh counter is its own: sharing it leaves the old group alone.
  Holder newPartner(shared);
  EXPECT_EQ(shared.GetReferenceNum(), 2);
  EXPECT_EQ(partner1.GetReferenceNum(), 2);
}

TEST(CRefCounter, ClearLeavesNoCounter) {
  Holder a;
  Holder partner(a);
  a.Clear();
  EXPECT_EQ(a.GetReferenceNum(), 0);
  EXPECT_EQ(partner.GetReferenceNum(), 1);
  // A second Clear finds no counter and must not take another holder from partner's group.
  a.Clear();
  EXPECT_EQ(a.GetReferenceNum(), 0);

  // Sharing with an object that holds no counter leaves the target without one.
  Holder copyOfCleared(a);
  EXPECT_EQ(copyOfCleared.GetReferenceNum(), 0);
  Holder target;
  Holder targetPartner(target);
  target.CopyLogical(a);
  EXPECT_EQ(target.GetReferenceNum(), 0);
  EXPECT_EQ(targetPartner.GetReferenceNum(), 1);

  a.Init();
  EXPECT_EQ(a.GetReferenceNum(), 1);
  EXPECT_EQ(copyOfCleared.GetReferenceNum(), 0);
}

// Leave returns true only to the holder that brings the count to zero, which tells it to release
// what was shared.
TEST(CRefCounter, OnlyTheLastHolderLeavesAsLast) {
  Holder a;
  Holder b(a);
  Holder c(a);
  EXPECT_FALSE(b.Leave());
  EXPECT_EQ(a.GetReferenceNum(), 2);
  EXPECT_FALSE(a.Leave());
  EXPECT_TRUE(c.Leave());
  EXPECT_EQ(c.GetReferenceNum(), 0);
  EXPECT_FALSE(c.Leave());  // holds nothing any more
}
