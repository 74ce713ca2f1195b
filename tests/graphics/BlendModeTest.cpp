/*
 * Checks the blend modes as plain values and their translation to OpenGL constants. The first test
 * compares the predefined modes and the constructors field by field through a shared helper, so a
 * failure names both the case and the field. The second establishes that the comparison operators
 * notice a change in any one field. The last reads the library's private conversion functions and
 * its primitive table, where the primitive type itself serves as the index.
 */
#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/PrimitiveType.hpp>

#include "graphics/GLConversions.hpp"

#include <gtest/gtest.h>

namespace
{

using hx::BlendMode;

// Expected fields in the order the six-value constructor takes them: the colour triple, then the
// alpha triple.
struct Six
{
    BlendMode::Factor colorSrc, colorDst;
    BlendMode::Equation colorEq;
    BlendMode::Factor alphaSrc, alphaDst;
    BlendMode::Equation alphaEq;
};

// Uses EXPECT rather than ASSERT, so one run reports each field that differs.
void expectFields(const BlendMode& mode, const Six& six, const char* what)
{
    EXPECT_EQ(mode.colorSrcFactor, six.colorSrc) << what;
    EXPECT_EQ(mode.colorDstFactor, six.colorDst) << what;
    EXPECT_EQ(mode.colorEquation, six.colorEq) << what;
    EXPECT_EQ(mode.alphaSrcFactor, six.alphaSrc) << what;
    EXPECT_EQ(mode.alphaDstFactor, six.alphaDst) << what;
    EXPECT_EQ(mode.alphaEquation, six.alphaEq) << what;
}

TEST(BlendMode, PredefinedModesAndConstructors)
{
    struct Case
    {
        const char* what;
        BlendMode mode;
        Six expected;
    };
    // The three-value constructor must apply its triple to colour and alpha alike, while the
    // six-value case uses different triples, so that mixing up the two halves would show.
    const Case cases[] = {
        {"BlendAlpha",
         hx::BlendAlpha,
         {BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, BlendMode::Add, BlendMode::One,
          BlendMode::OneMinusSrcAlpha, BlendMode::Add}},
        {"BlendAdd",
         hx::BlendAdd,
         {BlendMode::SrcAlpha, BlendMode::One, BlendMode::Add, BlendMode::One, BlendMode::One,
          BlendMode::Add}},
        {"BlendMultiply",
         hx::BlendMultiply,
         {BlendMode::DstColor, BlendMode::Zero, BlendMode::Add, BlendMode::DstColor, BlendMode::Zero,
          BlendMode::Add}},
        {"BlendNone",
         hx::BlendNone,
         {BlendMode::One, BlendMode::Zero, BlendMode::Add, BlendMode::One, BlendMode::Zero, BlendMode::Add}},
        {"default",
         BlendMode(),
         {BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, BlendMode::Add, BlendMode::One,
          BlendMode::OneMinusSrcAlpha, BlendMode::Add}},
        {"three values",
         BlendMode(BlendMode::DstAlpha, BlendMode::SrcColor, BlendMode::Subtract),
         {BlendMode::DstAlpha, BlendMode::SrcColor, BlendMode::Subtract, BlendMode::DstAlpha,
          BlendMode::SrcColor, BlendMode::Subtract}},
        {"six values",
         BlendMode(BlendMode::Zero, BlendMode::OneMinusDstColor, BlendMode::Subtract,
                   BlendMode::OneMinusDstAlpha, BlendMode::OneMinusSrcColor, BlendMode::Add),
         {BlendMode::Zero, BlendMode::OneMinusDstColor, BlendMode::Subtract, BlendMode::OneMinusDstAlpha,
          BlendMode::OneMinusSrcColor, BlendMode::Add}},
    };
    for (const Case& c : cases)
        expectFields(c.mode, c.expected, c.what);

    // The fields were compared one by one above; these lines go through the operators instead.
    EXPECT_TRUE(BlendMode() == hx::BlendAlpha);
    EXPECT_TRUE(BlendMode(BlendMode::One, BlendMode::Zero, BlendMode::Add) == hx::BlendNone);
    EXPECT_TRUE(hx::BlendAdd != hx::BlendAlpha);
}

TEST(BlendMode, EqualityLooksAtEverySixField)
{
    const BlendMode base;
    // Each copy departs from the default mode in one field. The new values must differ from the
    // defaults: Zero is none of the default factors, and Subtract is not the default equation.
    BlendMode changed[6] = {base, base, base, base, base, base};
    changed[0].colorSrcFactor = BlendMode::Zero;
    changed[1].colorDstFactor = BlendMode::Zero;
    changed[2].colorEquation = BlendMode::Subtract;
    changed[3].alphaSrcFactor = BlendMode::Zero;
    changed[4].alphaDstFactor = BlendMode::Zero;
    changed[5].alphaEquation = BlendMode::Subtract;
    for (int i = 0; i < 6; ++i)
    {
        // Both operators are asked, since they could disagree.
        EXPECT_FALSE(changed[i] == base) << "field " << i;
        EXPECT_TRUE(changed[i] != base) << "field " << i;
    }
    // Equal modes must not count as different either.
    EXPECT_FALSE(BlendMode() != base);
}

TEST(BlendMode, OpenGLTranslationTables)
{
    struct FactorCase
    {
        BlendMode::Factor factor;
        GLenum expected;
    };
    // Literal constants, so the test does not share the header's names with
    // the code under test.
    const FactorCase factors[] = {
        {BlendMode::Zero, 0x0000},     {BlendMode::One, 0x0001},
        {BlendMode::SrcColor, 0x0300}, {BlendMode::OneMinusSrcColor, 0x0301},
        {BlendMode::DstColor, 0x0306}, {BlendMode::OneMinusDstColor, 0x0307},
        {BlendMode::SrcAlpha, 0x0302}, {BlendMode::OneMinusSrcAlpha, 0x0303},
        {BlendMode::DstAlpha, 0x0304}, {BlendMode::OneMinusDstAlpha, 0x0305},
    };
    // The message prints the factor's numeric value, as the enumerators have no names at run time.
    for (const FactorCase& c : factors)
        EXPECT_EQ(hx::priv::factorToGlConstant(c.factor), c.expected) << "factor " << c.factor;

    EXPECT_EQ(hx::priv::equationToGlConstant(BlendMode::Add), 0x8006u);
    EXPECT_EQ(hx::priv::equationToGlConstant(BlendMode::Subtract), 0x800Au);
    EXPECT_EQ(hx::priv::equationToGlConstant(static_cast<BlendMode::Equation>(7)), 0x8006u)
        << "unknown is add";

    // No line loop (2): from LineStrip on the mode is one past the value.
    const GLenum modes[] = {0, 1, 3, 4, 5, 6, 7};
    const hx::PrimitiveType types[] = {hx::Points,        hx::Lines,       hx::LineStrip, hx::Triangles,
                                       hx::TriangleStrip, hx::TriangleFan, hx::Quads};
    // An ASSERT, because the loop below reads entries 0 to 6 and a shorter table would be read
    // past its end.
    ASSERT_EQ(sizeof(hx::priv::modes) / sizeof(hx::priv::modes[0]), 7u);
    for (int i = 0; i < 7; ++i)
    {
        // The table is indexed by the enumerator's value, so reordering the types without the
        // table would draw the wrong primitive. LineStrip, for example, is 2 and must find mode 3.
        EXPECT_EQ(static_cast<int>(types[i]), i);
        EXPECT_EQ(hx::priv::modes[types[i]], modes[i]) << "type " << i;
    }
}

} // namespace
