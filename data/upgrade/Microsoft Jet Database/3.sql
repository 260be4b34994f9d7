/*
  Quenlar Server inventory database, schema version 3.
  System product identification as the firmware reports it.
*/
ALTER TABLE Computers ADD COLUMN SerialNumber TEXT(255);
PROCESS;
ALTER TABLE Computers ADD COLUMN Model TEXT(255);
PROCESS;
ALTER TABLE Computers ADD COLUMN Manufacturer TEXT(255);
PROCESS;
