/*
  Quenlar Server inventory database, schema version 8.
  Indexes for large inventories. Text columns compare without letter case, so the plain index
  on ComputerName also serves the case-insensitive lookup of a computer by name.
*/
CREATE INDEX idxComputersComputerName ON Computers (ComputerName);
PROCESS;
CREATE INDEX idxSoftwareInstallsComputerId ON SoftwareInstalls (ComputerId);
PROCESS;
-- Finding orphan titles joins installs by title.
CREATE INDEX idxSoftwareInstallsTitleId ON SoftwareInstalls (TitleId);
PROCESS;
CREATE INDEX idxSoftwareTitlesTitle ON SoftwareTitles (Title);
PROCESS;
-- Processors and drives are deleted and rewritten per computer on every hardware scan.
CREATE INDEX idxCPUsComputerId ON CPUs (ComputerId);
PROCESS;
CREATE INDEX idxDisksComputerId ON Disks (ComputerId);
PROCESS;
