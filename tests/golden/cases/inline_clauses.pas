program InlineClauses;
{ comments, kept blank lines and line ends may stand between inline and its bracket }

procedure Cli; inline {disable} ($FA);

procedure Sti;
  inline
  { enable }

  ($FB);

{ FPC: a plain inline directive after assembler and after forward }
procedure Q(x: Word); assembler; inline;
asm
  nop
end;

procedure R(x: Word); forward; inline;

procedure R(x: Word);
begin
  Q(x)
end;

begin
  Cli;
  inline {nop} ($90);
  inline (* two *) { comments } ($90/$90);
  Sti;
end.
