// Block references: the block transform, explode with uniform and non-uniform
// scales, nested references and the properties the pieces inherit.
#include "ent_test_util.h"

namespace
{
const double kPi = 3.14159265358979323846;

template <class T> std::vector<T*> ofClass(const std::vector<std::unique_ptr<AcDbEntity>>& v)
{
    std::vector<T*> out;
    for (const auto& e : v)
        if (e->isA() == T::desc())
            out.push_back(static_cast<T*>(e.get()));
    return out;
}
} // namespace

TEST(BlockReference, BlockTransformMapsTheOriginToThePosition)
{
    TestDrawing d;
    const AcDbObjectId block = d.makeBlock(ACRX_T("B"), AcGePoint3d(1, 0, 0), {});
    AcDbBlockReference ref(AcGePoint3d(10, 5, 0), block);
    ASSERT_EQ(ref.setScaleFactors(AcGeScale3d(2, 2, 2)), Acad::eOk);
    ASSERT_EQ(ref.setRotation(kPi / 2), Acad::eOk);
    const AcGeMatrix3d m = ref.blockTransform();
    EXPECT_PT_NEAR(m * AcGePoint3d(1, 0, 0), AcGePoint3d(10, 5, 0), 1e-12);
    EXPECT_PT_NEAR(m * AcGePoint3d(2, 0, 0), AcGePoint3d(10, 7, 0), 1e-12);
    EXPECT_PT_NEAR(m * AcGePoint3d(1, 1, 1), AcGePoint3d(8, 5, 2), 1e-12);
    // A normal of −Z: the object system's x axis is −X.
    ASSERT_EQ(ref.setRotation(0), Acad::eOk);
    ASSERT_EQ(ref.setNormal(-AcGeVector3d::kZAxis), Acad::eOk);
    EXPECT_PT_NEAR(ref.blockTransform() * AcGePoint3d(2, 0, 0), AcGePoint3d(8, 5, 0), 1e-12);
    EXPECT_EQ(ref.setScaleFactors(AcGeScale3d(0, 1, 1)), Acad::eInvalidInput);
    EXPECT_EQ(ref.setScaleFactors(AcGeScale3d(std::nan(""), 1, 1)), Acad::eInvalidInput);
}

TEST(BlockReference, SetBlockTransformRoundTrips)
{
    TestDrawing d;
    const AcDbObjectId block = d.makeBlock(ACRX_T("B"), AcGePoint3d(3, 1, 0), {});
    struct Case
    {
        AcGeScale3d scale;
        double rotation;
        AcGeVector3d normal;
    };
    for (const Case& c : {Case{AcGeScale3d(2, 3, 4), 0.7, AcGeVector3d::kZAxis},
                          Case{AcGeScale3d(-1, 1, 1), 0.0, AcGeVector3d::kZAxis},
                          Case{AcGeScale3d(1, 1, 1), 2.0, AcGeVector3d(1, 1, 1).normal()}})
    {
        AcDbBlockReference ref(AcGePoint3d(5, 6, 7), block);
        ref.setScaleFactors(c.scale);
        ref.setRotation(c.rotation);
        ref.setNormal(c.normal);
        const AcGeMatrix3d m = ref.blockTransform();
        AcDbBlockReference other(AcGePoint3d(), block);
        ASSERT_EQ(other.setBlockTransform(m), Acad::eOk);
        EXPECT_TRUE(other.blockTransform().isEqualTo(m, AcGeTol())) << c.rotation;
        EXPECT_PT_NEAR(other.position(), AcGePoint3d(5, 6, 7), 1e-12);
    }
    // A matrix with shear is no block transform.
    AcGeMatrix3d shear;
    shear.entry[0][1] = 0.5;
    AcDbBlockReference ref(AcGePoint3d(), block);
    EXPECT_EQ(ref.setBlockTransform(shear), Acad::eCannotScaleNonUniformly);
}

TEST(BlockReference, ExplodeGivesTransformedCopiesOfTheContent)
{
    TestDrawing d;
    const AcDbObjectId block =
        d.makeBlock(ACRX_T("B"), AcGePoint3d(0, 0, 0),
                    {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)),
                     new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0)),
                     new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(0, 0, 0)),
                     new AcDbCircle(AcGePoint3d(2, 0, 0), AcGeVector3d::kZAxis, 0.5)});
    AcDbBlockReference ref(AcGePoint3d(10, 0, 0), block);
    ref.setScaleFactors(AcGeScale3d(3));
    ref.setRotation(kPi / 2);
    AcDbVoidPtrArray out;
    ASSERT_EQ(ref.explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 4u);
    for (const auto& p : pieces)
    {
        EXPECT_TRUE(p->blockId().isNull());
        EXPECT_FALSE(p->isDatabaseResident());
    }
    auto lines = ofClass<AcDbLine>(pieces);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_PT_NEAR(lines[0]->endPoint(), AcGePoint3d(10, 3, 0), 1e-12);
    EXPECT_PT_NEAR(lines[1]->endPoint(), AcGePoint3d(7, 3, 0), 1e-12);
    auto circles = ofClass<AcDbCircle>(pieces);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_PT_NEAR(circles[0]->center(), AcGePoint3d(10, 6, 0), 1e-12);
    EXPECT_NEAR(circles[0]->radius(), 1.5, 1e-12);

    // The block's own entities are untouched.
    AcDbBlockTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, block, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    rec->newIterator(it);
    AcDbEntity* first = nullptr;
    ASSERT_EQ(it->getEntity(first, AcDb::kForRead), Acad::eOk);
    EXPECT_PT_NEAR(AcDbLine::cast(first)->endPoint(), AcGePoint3d(1, 0, 0), 0);
    first->close();
    delete it;
    rec->close();
}

TEST(BlockReference, NonUniformScaleTurnsCirclesArcsAndBulgesIntoEllipses)
{
    TestDrawing d;
    AcDbPolyline* poly = new AcDbPolyline();
    poly->addVertexAt(0, AcGePoint2d(0, 0));
    poly->addVertexAt(1, AcGePoint2d(2, 0), 1); // back along a half circle through (1, 1)
    poly->addVertexAt(2, AcGePoint2d(0, 0));
    const AcDbObjectId block =
        d.makeBlock(ACRX_T("B"), AcGePoint3d(0, 0, 0),
                    {new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1),
                     new AcDbArc(AcGePoint3d(0, 0, 0), 1, 0, kPi / 2),
                     new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), poly});
    AcDbBlockReference ref(AcGePoint3d(0, 0, 0), block);
    ref.setScaleFactors(AcGeScale3d(2, 1, 1));
    AcDbVoidPtrArray out;
    ASSERT_EQ(ref.explode(out), Acad::eOk);
    auto pieces = own(out);
    auto ellipses = ofClass<AcDbEllipse>(pieces);
    ASSERT_EQ(ellipses.size(), 3u); // circle, arc, the polyline's half circle
    EXPECT_TRUE(ofClass<AcDbCircle>(pieces).empty());
    EXPECT_TRUE(ofClass<AcDbArc>(pieces).empty());
    EXPECT_NEAR(ellipses[0]->majorRadius(), 2, 1e-12);
    EXPECT_NEAR(ellipses[0]->minorRadius(), 1, 1e-12);
    EXPECT_PT_NEAR(startOf(*ellipses[1]), AcGePoint3d(2, 0, 0), 1e-12);
    EXPECT_PT_NEAR(endOf(*ellipses[1]), AcGePoint3d(0, 1, 0), 1e-12);
    // The polyline's half circle: from (4,0) to (0,0) through (2,1).
    double t = 0;
    EXPECT_EQ(ellipses[2]->getParamAtPoint(AcGePoint3d(2, 1, 0), t), Acad::eOk);
    EXPECT_PT_NEAR(startOf(*ellipses[2]), AcGePoint3d(4, 0, 0), 1e-12);
    auto lines = ofClass<AcDbLine>(pieces);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_PT_NEAR(lines[0]->endPoint(), AcGePoint3d(2, 1, 0), 1e-12);
    EXPECT_PT_NEAR(lines[1]->endPoint(), AcGePoint3d(4, 0, 0), 1e-12);
}

TEST(BlockReference, NestedReferencesComposeTheirTransforms)
{
    TestDrawing d;
    const AcDbObjectId inner =
        d.makeBlock(ACRX_T("INNER"), AcGePoint3d(0, 0, 0),
                    {new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 0.5)});
    AcDbBlockReference* nested = new AcDbBlockReference(AcGePoint3d(5, 0, 0), inner);
    nested->setRotation(kPi / 2);
    const AcDbObjectId outer = d.makeBlock(ACRX_T("OUTER"), AcGePoint3d(0, 0, 0), {nested});
    AcDbBlockReference ref(AcGePoint3d(100, 0, 0), outer);
    ref.setScaleFactors(AcGeScale3d(2));

    // First level: the nested reference, transformed.
    AcDbVoidPtrArray out;
    ASSERT_EQ(ref.explode(out), Acad::eOk);
    auto level1 = own(out);
    ASSERT_EQ(level1.size(), 1u);
    AcDbBlockReference* r = AcDbBlockReference::cast(level1[0].get());
    ASSERT_NE(r, nullptr);
    EXPECT_PT_NEAR(r->position(), AcGePoint3d(110, 0, 0), 1e-12);
    EXPECT_NEAR(r->scaleFactors().sx, 2, 1e-12);
    EXPECT_NEAR(r->rotation(), kPi / 2, 1e-12);
    // Second level: the circle at outer · inner.
    AcDbVoidPtrArray out2;
    ASSERT_EQ(r->explode(out2), Acad::eOk);
    auto level2 = own(out2);
    ASSERT_EQ(level2.size(), 1u);
    AcDbCircle* c = AcDbCircle::cast(level2[0].get());
    ASSERT_NE(c, nullptr);
    EXPECT_PT_NEAR(c->center(), AcGePoint3d(110, 2, 0), 1e-12);
    EXPECT_NEAR(c->radius(), 1, 1e-12);

    // An outer non-uniform scale would shear a reference turned by 45°: its
    // content comes out directly, mapped by outer · inner.
    AcDbBlockReference* turned = new AcDbBlockReference(AcGePoint3d(5, 0, 0), inner);
    turned->setRotation(kPi / 4);
    const AcDbObjectId outer2 = d.makeBlock(ACRX_T("OUTER2"), AcGePoint3d(0, 0, 0), {turned});
    AcDbBlockReference stretched(AcGePoint3d(0, 0, 0), outer2);
    stretched.setScaleFactors(AcGeScale3d(1, 3, 1));
    AcDbVoidPtrArray out3;
    ASSERT_EQ(stretched.explode(out3), Acad::eOk);
    auto level3 = own(out3);
    ASSERT_EQ(level3.size(), 1u);
    AcDbEllipse* e = AcDbEllipse::cast(level3[0].get());
    ASSERT_NE(e, nullptr);
    // Inner circle centre (1,0) → turned (h, h) → moved (5 + h, h) → stretched (5 + h, 3h).
    const double h = std::sqrt(0.5);
    EXPECT_PT_NEAR(e->center(), AcGePoint3d(5 + h, 3 * h, 0), 1e-12);
    EXPECT_NEAR(e->majorRadius(), 1.5, 1e-12);
    EXPECT_NEAR(e->minorRadius(), 0.5, 1e-12);
}

TEST(BlockReference, PiecesInheritByBlockColourAndLayerZero)
{
    TestDrawing d;
    AcDbLine* byBlock = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    AcCmColor bb;
    bb.setColorMethod(AcCmEntityColor::kByBlock);
    byBlock->setColor(bb);
    AcDbLine* red = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0));
    red->setColorIndex(1);
    const AcDbObjectId block = d.makeBlock(ACRX_T("B"), AcGePoint3d(), {byBlock, red});
    AcDbBlockReference ref(AcGePoint3d(), block);
    ref.setColorIndex(5);
    AcDbVoidPtrArray out;
    ASSERT_EQ(ref.explode(out), Acad::eOk);
    auto pieces = own(out);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->colorIndex(), 5);
    EXPECT_EQ(pieces[1]->colorIndex(), 1);
}

TEST(BlockReference, MissingBlockFailsWithoutCrash)
{
    AcDbBlockReference ref(AcGePoint3d::kOrigin, AcDbObjectId::kNull);
    AcDbVoidPtrArray out;
    EXPECT_NE(ref.explode(out), Acad::eOk);
    EXPECT_EQ(out.length(), 0);
    AcDbExtents ext;
    EXPECT_NE(ref.getGeomExtents(ext), Acad::eOk);
    AcGeMatrix3d bad;
    bad.entry[0][0] = HUGE_VAL;
    EXPECT_NE(ref.transformBy(bad), Acad::eOk);
}
