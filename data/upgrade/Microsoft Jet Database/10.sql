/*
  Quenlar Server inventory database, schema version 10.
  Role flags decoded from sv101Type, and disk space alerts in columns of their own; they replace
  the bits of ComputerState. The program fills them for the existing rows right after this
  script.
*/

-- Domain controllers
ALTER TABLE Computers ADD COLUMN IsDC YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsPDC YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsBDC YESNO DEFAULT FALSE;
PROCESS;

-- Services
ALTER TABLE Computers ADD COLUMN IsSQL YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsTimeServer YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsPrintServer YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsDialinServer YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsTerminalServer YESNO DEFAULT FALSE;
PROCESS;
-- Cluster service. The column name is spelled so; the program relies on it.
ALTER TABLE Computers ADD COLUMN IsMSCSSevrer YESNO DEFAULT FALSE;
PROCESS;

-- Browser roles
ALTER TABLE Computers ADD COLUMN IsLocalBrowser YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsDomainMasterBrowser YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsMasterBrowser YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsBackupBrowser YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN IsPotentialBrowser YESNO DEFAULT FALSE;
PROCESS;

-- Disk space alerts: a fixed drive under 20 % or under 10 % free, and either of the two.
ALTER TABLE Computers ADD COLUMN AlertDiskUnder20Perc YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN AlertDiskUnder10Perc YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers ADD COLUMN AlertsPresent YESNO DEFAULT FALSE;
PROCESS;
