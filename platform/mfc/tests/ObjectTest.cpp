#include "platform/mfc/Object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int radius = 7;
};
class CSquare : public CShape {
    DECLARE_SERIAL(CSquare)
};

} // namespace

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
IMPLEMENT_SERIAL(CSquare, CShape, 1)

TEST(ObjectTest, KindsFollowTheDeclaredHierarchy)
{
    CCircle circle;
    const CObject& obj = circle;
    EXPECT_EQ(obj.GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    EXPECT_STREQ(obj.GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(obj.IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_FALSE(obj.IsKindOf(nullptr));
    EXPECT_FALSE(obj.IsSerializable());
    CSquare square;
    EXPECT_TRUE(square.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CShape)->m_pBaseClass, RUNTIME_CLASS(CObject));
}

TEST(ObjectTest, DynamicCreationByClassAndByName)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    EXPECT_EQ(static_cast<CCircle*>(made.get())->radius, 7);

    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr); // DYNAMIC only
    EXPECT_EQ(CRuntimeClass::FromName("CSquare"), RUNTIME_CLASS(CSquare));
    EXPECT_EQ(CRuntimeClass::FromName(u"CCircle"), RUNTIME_CLASS(CCircle));
    EXPECT_EQ(CRuntimeClass::FromName("ccircle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<const char*>(nullptr)), nullptr);
    std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CSquare"));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(byName->IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
}

TEST(ObjectTest, DynamicDowncastChecksTheKind)
{
    CCircle circle;
    CObject* obj = &circle;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, obj), &circle);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, obj), nullptr);
    CObject* none = nullptr;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, none), nullptr);
}
