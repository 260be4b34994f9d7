/*
  Quenlar Server inventory database, schema version 7.
  LastAltered: when anything in a computer's row last changed, for consumers that copy the
  inventory incrementally.
*/
ALTER TABLE Computers ADD COLUMN LastAltered DATETIME;
PROCESS;
-- Rows from before this version count as altered now, so the next incremental copy takes them.
UPDATE Computers
  SET LastAltered = Now()
  WHERE LastAltered IS NULL;
