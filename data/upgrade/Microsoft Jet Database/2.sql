/*
  Quenlar Server inventory database, schema version 2.
  Server roles: whether the computer runs a server operating system, and the network services
  it offers.
*/
ALTER TABLE Computers
  ADD COLUMN IsServerOS YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers
  ADD COLUMN IsDNSServer YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers
  ADD COLUMN IsDHCPServer YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE Computers
  ADD COLUMN IsWinsServer YESNO DEFAULT FALSE;
PROCESS;
