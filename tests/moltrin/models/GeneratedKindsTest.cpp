// Generated models (GeneratedRoads.h) of every kind offered to every kind of
// model object and solver (GeneratedKinds.h): only those of the model's type
// and domain read it. An ODE text once loaded into a DAE object, which
// stepped it by the trapezoid, and a DAE text into an ODE object, stepped by
// Heun's step. Each seed is a model: a failure names its seed and its text.
#include <GeneratedKinds.h>

#include <gtest/gtest.h>

namespace test
{
namespace
{
TEST(GeneratedKinds, OnlyTheReadersOfAModelsKindReadIt)
{
    for (unsigned seed = 1; seed <= generatedModels; ++seed)
    {
        Choices choices(seed);
        const GeneratedCase g = generateCase(choices);
        EXPECT_EQ(generatedKindFault(g), "") << "seed " << seed << "\n" << g.text;
    }
}
} // namespace
} // namespace test
