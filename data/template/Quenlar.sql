/*
  Quenlar Server inventory database template.
  Holds only the version history, empty: a new database has version -1, so the upgrade scripts
  0.sql to 10.sql build the whole schema, version by version, the first time the probe opens
  it. Built into Quenlar.mdb by quenlar-dbtemplate.
*/
CREATE TABLE DBVersions (
  Version LONG,
  Name TEXT(50),
  Notes TEXT(255),
  ChangeTime DATETIME
);
