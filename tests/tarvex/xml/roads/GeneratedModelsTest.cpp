// Generated models on both roads (GeneratedRoads.h): a seeded generator
// describes random valid models of every kind, each written as model text
// and as XML from that description, and both forms must give the same
// numbers. Each seed is a model: a failure names its seed and both forms.
#include <GeneratedRoads.h>

#include <gtest/gtest.h>

#include <iostream>

namespace test
{
namespace
{
TEST(TwoRoads, GeneratedModelsGiveTheSameNumbersOnBothRoads)
{
    unsigned byKind[4] = {};
    for (unsigned seed = 1; seed <= generatedModels; ++seed)
    {
        Choices choices(seed);
        const GeneratedCase g = generateCase(choices);
        ++byKind[int(g.model.kind)];
        const std::string fault = generatedModelFault(g);
        EXPECT_EQ(fault, "") << "seed " << seed << "\n" << g.text << "\n" << g.xml;
    }
    std::cout << generatedModels << " generated models: " << byKind[0] << " NL, " << byKind[1] << " WLS, " << byKind[2]
              << " ODE, " << byKind[3] << " DAE\n";
}
} // namespace
} // namespace test
