// The main of every test program: GoogleTest's, with the watch of fault lines (FaultWatch.h).
#include <gtest/gtest.h>

#include "FaultWatch.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    InstallFaultWatch();
    return RUN_ALL_TESTS();
}
