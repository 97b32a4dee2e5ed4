// The model of the object-lock protocol (Models/MonitorProtocol.pml), checked by the model checker:
// one owner at a time, an owned record attached and off the free list, and no thread left blocked.

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(MonitorModel, ProtocolHoldsInEveryInterleaving)
{
    const std::string model = ovrintest::SourceDir() + "/tests/Tavrec/Models/MonitorProtocol.pml";
    char directory[] = "/tmp/tavrec-monitor-model-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string command = std::string("cd '") + directory + "' && spin -a '" + model +
                                "' && cc -O2 -DSAFETY -o pan pan.c && ./pan -m1000000; status=$?; cd / && rm -rf '" + directory +
                                "'; exit $status";
    int status = -1;
    const std::string output = ovrintest::RunCommandOutput(command, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
}
