// The cluster step on lab hosts: a node, a virtual server, a host outside any cluster, and
// hosts whose registry cannot be reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "log_recorder.h"
#include "nonwmi_test_lab.h"

namespace quenlar {
namespace {

// Every log line the cluster step writes carries this procedure name.
constexpr const char* kClusterProc = "TCollectionManager.NonWMI_ClusterInfo";

// The expected record after the step: whether the host is a cluster computer, whether it is
// virtual, the cluster's name, and the resulting model.
struct TClusterCase {
  const char* host;
  bool isCluster;
  bool isVirtual;
  const char* clusterName;
  const char* model;
};

// The record comes in with the WMI route's model and node list; a cluster key makes the
// computer the cluster's virtual server.
const TClusterCase kClusterCases[] = {
    {"W2K3N1", true, true, "CLU1", "MSCS Virtual"},
    {"CLUVS1", true, true, "CLU1", "MSCS Virtual"},
    {"XPWS", false, false, "", "Latitude D630"},
};

class NonWmiClusterStepTest : public ::testing::TestWithParam<TClusterCase> {};

TEST_P(NonWmiClusterStepTest, ReadsTheClusterKey) {
  TNonWmiLab lab;
  lab.Start();
  TMachineInfoRec_QS2 rec;
  // The record is pre-filled with values the step may overwrite, so the test sees which fields a
  // cluster key replaces and which a non-cluster host keeps.
  rec.CluIsCluster = true;  // as the WMI route's service list found it
  rec.CluNodeNames = {"OLD"};
  rec.SerialNumber = "7XK2P1J";
  rec.Model = "Latitude D630";
  rec.Manufacturer = "Dell Inc.";
  TLogRecorder log;
  TCollectionTarget target{GetParam().host, rec, log.Log()};
  NonWMI_ClusterInfo(target);
  EXPECT_EQ(rec.CluIsCluster, GetParam().isCluster);
  EXPECT_EQ(rec.CluIsVirtual, GetParam().isVirtual);
  EXPECT_EQ(rec.CluClusterName, GetParam().clusterName);
  EXPECT_EQ(rec.Model, GetParam().model);
  // A cluster key makes the step empty the node list, clear the serial number and set the
  // manufacturer to "MSCS".
  if (GetParam().isCluster) {
    EXPECT_TRUE(rec.CluNodeNames.empty());
    EXPECT_EQ(rec.SerialNumber, "");
    EXPECT_EQ(rec.Manufacturer, "MSCS");
  } else {
    EXPECT_EQ(rec.CluNodeNames, std::vector<std::string>{"OLD"});
    EXPECT_EQ(rec.SerialNumber, "7XK2P1J");
  }
  // A reachable host is marked online whether or not it is in a cluster.
  EXPECT_TRUE(rec.IsOnline);
  EXPECT_GT(rec.LastOnline, 0);
  // On success the step logs only its level-7 start line.
  EXPECT_EQ(
      log.Lines(),
      (std::vector<TLoggedLine>{{"NonWMI_ClusterInfo : Start", 7, kClusterProc, GetParam().host}}));
}

// Each instance is named after its host, so a failure names the host.
INSTANTIATE_TEST_SUITE_P(LabHosts, NonWmiClusterStepTest, ::testing::ValuesIn(kClusterCases),
                         [](const auto& param) { return std::string(param.param.host); });

struct TUnreachableCase {
  const char* host;
  const char* message;
};

// GONE cannot be reached at all, and REGDENY refuses its registry. Each case gives the system
// message the step must report.
const TUnreachableCase kUnreachableCases[] = {
    {"GONE", "The network path was not found."},
    {"REGDENY", "Access is denied."},
};

class NonWmiClusterUnreachableTest : public ::testing::TestWithParam<TUnreachableCase> {};

TEST_P(NonWmiClusterUnreachableTest, ReportsTheSystemMessageAtLevel5) {
  TNonWmiLab lab;
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TLogRecorder log;
  TCollectionTarget target{GetParam().host, rec, log.Log()};
  NonWMI_ClusterInfo(target);
  EXPECT_FALSE(rec.IsOnline);
  EXPECT_FALSE(rec.CluIsCluster);
  // The step does not throw. It reports the system message alone at level 5 and leaves the record
  // offline and outside any cluster.
  EXPECT_EQ(log.Lines(), (std::vector<TLoggedLine>{
                             {"NonWMI_ClusterInfo : Start", 7, kClusterProc, GetParam().host},
                             {GetParam().message, 5, kClusterProc, GetParam().host}}));
}

INSTANTIATE_TEST_SUITE_P(LabHosts, NonWmiClusterUnreachableTest,
                         ::testing::ValuesIn(kUnreachableCases),
                         [](const auto& param) { return std::string(param.param.host); });

// A cluster name of the wrong type is reported at level 6 and swallowed.
TEST(NonWmiClusterStep, SwallowsAnUnreadableClusterName) {
  TNonWmiLab lab;
  // Gives ClusterName a dword value where the step expects a string.
  lab.Write("hosts/CLUVS1.d/cluster.reg",
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\Cluster]\n\"ClusterName\"=dword:00000001\n");
  lab.Write("hosts/CLUVS1.ini", NonWmiHostFile("CLUVS1") + "\n[Overrides]\nreg = cluster.reg\n");
  // Start comes after both writes, so the lab sees the overridden registry file.
  lab.Start();
  TMachineInfoRec_QS2 rec;
  TLogRecorder log;
  TCollectionTarget target{"CLUVS1", rec, log.Log()};
  NonWMI_ClusterInfo(target);
  // The key exists, so the host still counts as a cluster computer; only the unreadable name stays
  // empty. The exception class and text are logged at level 6, and the step returns normally.
  EXPECT_TRUE(rec.CluIsCluster);
  EXPECT_EQ(rec.CluClusterName, "");
  EXPECT_EQ(log.Lines(),
            (std::vector<TLoggedLine>{{"NonWMI_ClusterInfo : Start", 7, kClusterProc, "CLUVS1"},
                                      {"ERegistryException : Invalid data type for 'ClusterName'",
                                       6, kClusterProc, "CLUVS1"}}));
}

}  // namespace
}  // namespace quenlar
