/*
 * Checks that a guard raises the instrument's update flag for its scope and then puts back the
 * value it found, also when guards nest, when code inside clears the flag, and when an exception
 * unwinds. A count of holds beside the flag keeps updateInProgress() true while a guard lives. The
 * long-operation guard also switches the host's timer, noted in timerStates as false for off and
 * true for on.
 */
#include "model/UpdateGuards.h"

#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(UpdateGuards, FlagHoldsNestAndPutBackWhatWasThere)
{
    for (const bool before : {false, true}) {
        ScriptedHost host;
        Instrument ins(&host);
        // With true as the starting value, a guard that simply cleared the flag at its end would
        // fail here.
        ins.GeraedeLaeuftUpdate = before;
        {
            UpdateFlagGuard outer(ins);
            EXPECT_TRUE(ins.GeraedeLaeuftUpdate);
            {
                UpdateFlagGuard inner(ins);
                // An operation inside that clears the flag outright.
                ins.GeraedeLaeuftUpdate = false;
                EXPECT_TRUE(ins.updateInProgress()) << "a hold is still taken";
            }
            EXPECT_TRUE(ins.GeraedeLaeuftUpdate) << "the inner end does not end the outer hold";
            EXPECT_EQ(ins.updateFlagHolds, 1);
        }
        EXPECT_EQ(ins.GeraedeLaeuftUpdate, before);
        EXPECT_EQ(ins.updateFlagHolds, 0);
        EXPECT_EQ(ins.updateInProgress(), before);
    }
}

TEST(UpdateGuards, HoldsEndAlsoWhenAnOperationThrows)
{
    ScriptedHost host;
    Instrument ins(&host);
    try {
        LongOperationGuard hold(ins);
        EXPECT_TRUE(ins.GeraedeLaeuftUpdate);
        throw std::runtime_error("failed halfway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(ins.updateFlagHolds, 0);
    EXPECT_EQ(host.timerStates, (QList<bool>{false, true}));
}

TEST(UpdateGuards, TimerHoldsComeInPairsAroundNestedOperations)
{
    ScriptedHost host;
    Instrument ins(&host);
    for (int i = 0; i < 2; ++i)
        ins.mapGroups.push_back(Instrument::defaultGroup());
    ins.ZoneSamples.resize(1);
    {
        // This hold gives the outer off and on; the inner pair comes from the clean-up call below.
        LongOperationGuard hold(ins);
        ins.BereinigeUngenutzteGruppen(); // removes the unused second group
        EXPECT_EQ(ins.mapGroups.size(), 1u);
    }
    // Every off has its on, the outermost last; a counting host runs the
    // timer again only then.
    EXPECT_EQ(host.timerStates, (QList<bool>{false, false, true, true}));
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
}
