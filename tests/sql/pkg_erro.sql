-- Error texts shown to planners.
BEGIN;
SELECT plan(11);

SELECT is(pkg_erro.mensagem_erro(m), t, d)
  FROM (VALUES
    (E'ERROR:  duplicate key value violates unique constraint "tabela_pcp_pkey"\nDETAIL:  Key (id_tabela_pcp)=(5) already exists.\n(23505) QPSQL: Unable to create query',
     E'Registro já cadastrado! Já existe um registro com os mesmos dados.\nRestrição: tabela_pcp_pkey', 'unique violation'),
    (E'ERROR:  update or delete on table "tabela_pcp" violates foreign key constraint "item_tabela_pcp_id_tabela_pcp_fkey" on table "item_tabela_pcp"\nDETAIL:  Key (id_tabela_pcp)=(7) is still referenced from table "item_tabela_pcp".',
     E'Não é possível excluir ou alterar este registro pois existem registros dependentes dele.\nTabela dependente: ITEM_TABELA_PCP', 'deleting a parent with children'),
    (E'ERROR:  insert or update on table "tabela_pcp" violates foreign key constraint "tabela_pcp_id_familia_fkey"\nDETAIL:  Key (id_familia)=(77) is not present in table "familia".',
     E'O valor informado não está cadastrado.\nTabela: FAMILIA', 'child without parent'),
    ('ERROR:  null value in column "codigo_empresa" of relation "tabela_pcp" violates not-null constraint',
     'Campo obrigatório não informado: CODIGO_EMPRESA.', 'not-null'),
    ('ERROR:  new row for relation "tabela_pcp" violates check constraint "tabela_pcp_situacao_check"',
     E'Valor inválido para o campo.\nRestrição: tabela_pcp_situacao_check', 'check'),
    ('ERROR:  permission denied for table tabela_pcp',
     E'Usuário sem permissão para realizar esta operação.\nObjeto: TABELA_PCP', 'permission'),
    ('server closed the connection unexpectedly This probably means the server terminated abnormally',
     'A conexão com o banco de dados foi perdida. Verifique a rede e entre novamente no sistema.', 'lost connection'),
    ('ERROR:  canceling statement due to lock timeout',
     'O registro está bloqueado por outro usuário. Aguarde alguns instantes e tente novamente.', 'lock timeout'),
    ('ERROR:  A Ordem de Produção 12 já está fechada. (P0001) QPSQL: Unable to create query',
     'A Ordem de Produção 12 já está fechada.', 'the system''s own message is shown as it is'),
    (E'Erro ao comunicar com o WebHooks \r\nTimeout', E'Erro ao comunicar com o WebHooks \r\nTimeout', 'a message of the module passes unchanged')
  ) c(m, t, d);

-- a real violation, caught, translates
CREATE TEMP TABLE t_pk (id int PRIMARY KEY);
INSERT INTO t_pk VALUES (1);
CREATE TEMP TABLE t_msg (m text);
DO $$ BEGIN
    INSERT INTO t_pk VALUES (1);
EXCEPTION WHEN unique_violation THEN
    INSERT INTO t_msg VALUES ('ERROR:  ' || SQLERRM);
END $$;
SELECT matches(pkg_erro.mensagem_erro((SELECT m FROM t_msg)), '^Registro já cadastrado!', 'the server''s own wording is recognised');

SELECT * FROM finish();
ROLLBACK;
