/*
  Quenlar Server inventory database, schema version 5.
  Clusters: membership, cluster name and node count; and virtual machines.
*/
ALTER TABLE Computers ADD COLUMN CluIsCluster YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN CluIsVirtual YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN CluClusterName TEXT(255);
PROCESS;
ALTER TABLE Computers ADD COLUMN CluNodeCount LONG DEFAULT 0;
PROCESS;
