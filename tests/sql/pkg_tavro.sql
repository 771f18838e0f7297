-- Session package: current company, per-user rights, allowed companies and
-- the session-private clause list.
BEGIN;
SELECT plan(9);

INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um'), (2, 'Empresa Dois'), (3, 'Empresa Três');
INSERT INTO tavro.usuario_empresa (usuario, codigo_empresa) VALUES (current_user, 2), (current_user, 3), ('outro_usuario', 1);

SELECT is(pkg_tavro.get_empresa(), 2::numeric, 'before any set the company is the first allowed one');
SELECT pkg_tavro.set_empresa(3);
SELECT is(pkg_tavro.get_empresa(), 3::numeric, 'set_empresa changes the session company');

SELECT results_eq('SELECT codigo_empresa FROM tavro.empresas_permitidas ORDER BY 1',
                  ARRAY[2, 3]::numeric[], 'only the session user''s companies are allowed');
SELECT is(tavro.permissao_empresa(1), 0::numeric, 'another user''s company is refused');

-- rights: nothing recorded means allowed; the user name matches without case or blanks
SELECT is(ARRAY[pkg_tavro.get_no_insert(), pkg_tavro.get_no_update(), pkg_tavro.get_no_delete()],
          ARRAY[0, 0, 0]::numeric[], 'a user without a rights row may do everything');
INSERT INTO tavro.usuario_permissao VALUES (' ' || upper(current_user) || ' ', 0, 1, 1);
SELECT is(ARRAY[pkg_tavro.get_no_insert(), pkg_tavro.get_no_update(), pkg_tavro.get_no_delete()],
          ARRAY[0, 1, 1]::numeric[], 'recorded rights are returned for the session user');

-- clause list: rows of another backend stay invisible and untouched
INSERT INTO tavro.clausula_in_dados (sessao, chave, numero) VALUES (pg_backend_pid() + 1, 11, 999);
INSERT INTO tavro.clausula_in (chave, numero) VALUES (11, 1), (11, 2);
SELECT results_eq('SELECT numero FROM tavro.clausula_in WHERE chave = 11 ORDER BY 1',
                  ARRAY[1, 2]::numeric[], 'the clause list shows only this session''s rows');
DELETE FROM tavro.clausula_in WHERE chave = 11;
SELECT is((SELECT count(*) FROM tavro.clausula_in_dados WHERE chave = 11), 1::bigint,
          'clearing a key leaves the other session''s rows');

SELECT lives_ok('SELECT tavro.set_nls_parameters()', 'national settings can be prepared');

SELECT * FROM finish();
ROLLBACK;
