-- What the database layer itself needs in every database: the generator procedure that the
-- standard statements call, and the table that describes the reference columns of the tables.
-- Tables are named in lower case without quotes, as the record classes name them; each has a
-- key column PK and a generator of its own name.

CREATE EXCEPTION NO_SUCH_GENERATOR 'No such generator.';

-- Sets a table's generator so that its next value is one above the given value. The name is
-- checked against the database's own generators before it is used, and it is quoted; the
-- value only ever travels as a parameter.
SET TERM ^ ;
CREATE PROCEDURE SET_GENERATOR (GEN_NAME VARCHAR(63), GEN_VALUE BIGINT)
AS
  DECLARE CUR_VALUE BIGINT;
  DECLARE QUOTED VARCHAR(200);
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS
                  WHERE RDB$GENERATOR_NAME = :GEN_NAME AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0)) THEN
    EXCEPTION NO_SUCH_GENERATOR;
  QUOTED = '"' || REPLACE(GEN_NAME, '"', '""') || '"';
  EXECUTE STATEMENT 'SELECT GEN_ID(' || QUOTED || ', 0) FROM RDB$DATABASE' INTO :CUR_VALUE;
  EXECUTE STATEMENT ('SELECT GEN_ID(' || QUOTED || ', CAST(:DELTA AS BIGINT)) FROM RDB$DATABASE')
    (DELTA := GEN_VALUE - CUR_VALUE) INTO :CUR_VALUE;
END^
SET TERM ; ^

-- One row per column that holds the key of a record in another table. CLASS_LEVEL 1 marks the
-- columns through which a record reaches the records of its object's other class levels
-- (traversed when records are made and selected); 0 marks references to objects of their own.
CREATE TABLE QEL_FOREIGN_KEYS (
  SRC_TABLE VARCHAR(63) NOT NULL,
  SRC_FIELD VARCHAR(63) NOT NULL,
  DEST_TABLE VARCHAR(63) NOT NULL,
  DEST_FIELD VARCHAR(63) DEFAULT 'PK' NOT NULL,
  CLASS_LEVEL SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT QEL_FOREIGN_KEYS_PK PRIMARY KEY (SRC_TABLE, SRC_FIELD)
);
