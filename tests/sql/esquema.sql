-- Structural promises the windows rely on.
BEGIN;
SELECT plan(5);

INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');
INSERT INTO tavro_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, '1', 'Produto');
INSERT INTO tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, data_abertura) VALUES (1, 1, '2001-01-01'), (2, 1, NULL);
INSERT INTO tavro_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (1, 1, 1);

SELECT is((SELECT count(*) FROM tavro_pcp.tabela_pcp WHERE data_abertura >= localtimestamp(0) - interval '1 minute'), 2::bigint,
          'the opening date is the server''s, whatever the insert says');
SELECT throws_ok('DELETE FROM tavro_pcp.tabela_pcp WHERE id_tabela_pcp = 1', '23503', NULL,
                 'an order with items cannot be deleted');
SELECT is((SELECT count(*) FROM tavro_pcp.item_tabela_pcp WHERE id_tabela_pcp = 1), 1::bigint, 'and its items stay');
SELECT is(nextval('tavro_pcp.sq_tabela_pcp_rem_benef') > 0 AND nextval('tavro_pec.sq_pesagem_desossa') > 0
          AND nextval('tavro_mat.sq_integracao_log') > 0, true, 'the sequences the module names exist');

INSERT INTO tavro_pcp.temp_item_consumo_sem_estoque_dados (sessao, codigo_material) VALUES (pg_backend_pid() + 1, 9);
SELECT is((SELECT count(*) FROM tavro_pcp.temp_item_consumo_sem_estoque), 0::bigint,
          'inputs without stock of another session are not shown');

SELECT * FROM finish();
ROLLBACK;
